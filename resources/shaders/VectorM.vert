#version 120
// A scaled velocity glyph: the sphere's disc and an arrow from its centre as
// long as the scaled velocity (texture coordinate 0), so the point covers
// whichever reaches further.

attribute float psize;
uniform float viewport_mapping_h;

// Both in units of the point's half size.
varying float discRadius;
varying vec2 arrow;

void main()
{
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    float radius = psize * length(gl_ModelViewMatrix[0].xyz);
    vec2 screen = (mat3(gl_ModelViewMatrix) * gl_MultiTexCoord0.xyz).xy;
    float extent = max(max(radius, length(screen)), 1e-20);
    discRadius = radius / extent;
    arrow = screen / extent;
    gl_Position = gl_ProjectionMatrix * eye;
    gl_FrontColor = gl_Color;
    float reach = extent;
    if (gl_ProjectionMatrix[2][3] != 0.0)
        reach = extent / sqrt(max(dot(eye.xyz, eye.xyz) - extent * extent, 1e-12));
    gl_PointSize = max(reach * gl_ProjectionMatrix[1][1] * viewport_mapping_h, 1.0);
}
