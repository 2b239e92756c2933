#version 120
// A velocity glyph: the sphere's disc with an arrow along the velocity as
// seen on the screen. Texture coordinate 0 holds the scaled velocity.

attribute float psize;
uniform float viewport_mapping_h;

varying vec2 direction;

void main()
{
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    float radius = psize * length(gl_ModelViewMatrix[0].xyz);
    vec2 screen = (mat3(gl_ModelViewMatrix) * gl_MultiTexCoord0.xyz).xy;
    // A particle at rest shows no arrow.
    float length2 = dot(screen, screen);
    direction = length2 > 1e-20 ? screen * inversesqrt(length2) : vec2(0.0);
    gl_Position = gl_ProjectionMatrix * eye;
    gl_FrontColor = gl_Color;
    float reach = radius;
    if (gl_ProjectionMatrix[2][3] != 0.0)
        reach = radius / sqrt(max(dot(eye.xyz, eye.xyz) - radius * radius, 1e-12));
    gl_PointSize = max(reach * gl_ProjectionMatrix[1][1] * viewport_mapping_h, 1.0);
}
