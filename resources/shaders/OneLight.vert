#version 120
// A sphere impostor lit by one light from the eye: the same point as the
// Phong programs use, with the light's direction fixed so that the picture
// does not depend on the scene's lights.

attribute float psize;
uniform float viewport_mapping_h;

varying vec3 centre;
varying float radius;
varying vec3 toLight;

void main()
{
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    centre = eye.xyz;
    radius = psize * length(gl_ModelViewMatrix[0].xyz);
    toLight = normalize(vec3(0.3, 0.4, 1.0));
    gl_Position = gl_ProjectionMatrix * eye;
    gl_FrontColor = gl_Color;
    float reach = radius;
    if (gl_ProjectionMatrix[2][3] != 0.0) {
        float d2 = dot(centre, centre);
        reach = radius / sqrt(max(d2 - radius * radius, 1e-12));
    }
    gl_PointSize = max(reach * gl_ProjectionMatrix[1][1] * viewport_mapping_h, 1.0);
}
