#version 120
// A sphere impostor: one point covering the sphere's projected disc. The
// fragment programs rebuild the surface from the point coordinate. What is
// the same over the whole point (light 0 seen from the centre, the lit
// colours) is worked out here once, not for every pixel.

attribute float psize;
uniform float viewport_mapping_h;

varying vec3 centre;
varying float radius;
varying vec3 toLight;
varying vec3 halfway;
varying vec3 ambientColour;
varying vec3 diffuseColour;
varying vec3 specularColour;

void lightZero()
{
    vec4 light = gl_LightSource[0].position;
    toLight = normalize(light.w == 0.0 ? light.xyz : light.xyz - centre);
    halfway = normalize(toLight + normalize(-centre));
    ambientColour = gl_Color.rgb * (gl_LightSource[0].ambient.rgb + gl_LightModel.ambient.rgb);
    diffuseColour = gl_Color.rgb * gl_LightSource[0].diffuse.rgb;
    specularColour = gl_LightSource[0].specular.rgb * gl_FrontMaterial.specular.rgb;
}

void main()
{
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    centre = eye.xyz;
    // A scaled model-view scales the radius too.
    radius = psize * length(gl_ModelViewMatrix[0].xyz);
    gl_Position = gl_ProjectionMatrix * eye;
    gl_FrontColor = gl_Color;
    lightZero();
    // Seen from a point, the silhouette is wider than the radius over the
    // distance: r / sqrt(d^2 - r^2) is the tangent of its half angle.
    float reach = radius;
    if (gl_ProjectionMatrix[2][3] != 0.0) {
        float d2 = dot(centre, centre);
        reach = radius / sqrt(max(d2 - radius * radius, 1e-12));
    }
    gl_PointSize = max(reach * gl_ProjectionMatrix[1][1] * viewport_mapping_h, 1.0);
}
