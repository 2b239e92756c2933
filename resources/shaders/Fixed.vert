#version 120
// A sphere impostor: one point covering the sphere's projected disc. The
// fragment programs rebuild the surface from the point coordinate.

attribute float psize;
uniform float viewport_mapping_h;

varying vec3 centre;
varying float radius;

void main()
{
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    centre = eye.xyz;
    // A scaled model-view scales the radius too.
    radius = psize * length(gl_ModelViewMatrix[0].xyz);
    gl_Position = gl_ProjectionMatrix * eye;
    gl_FrontColor = gl_Color;
    // Seen from a point, the silhouette is wider than the radius over the
    // distance: r / sqrt(d^2 - r^2) is the tangent of its half angle.
    float reach = radius;
    if (gl_ProjectionMatrix[2][3] != 0.0) {
        float d2 = dot(centre, centre);
        reach = radius / sqrt(max(d2 - radius * radius, 1e-12));
    }
    gl_PointSize = max(reach * gl_ProjectionMatrix[1][1] * viewport_mapping_h, 1.0);
}
