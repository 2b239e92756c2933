#version 120
// A sphere as the selection passes see it: the ray through this pixel meets
// it where the surface really is, and the pixel takes the particle's id
// colour untouched, with the surface's depth.

uniform float viewport_mapping_w;
uniform float viewport_mapping_h;

varying vec3 centre;
varying float radius;

void main()
{
    mat4 p = gl_ProjectionMatrix;
    vec2 ndc = 2.0 * gl_FragCoord.xy / vec2(viewport_mapping_w, viewport_mapping_h) - 1.0;
    vec3 origin;
    vec3 ray;
    if (p[2][3] != 0.0) {
        origin = vec3(0.0);
        ray = vec3((ndc.x + p[2][0]) / p[0][0], (ndc.y + p[2][1]) / p[1][1], -1.0);
    } else {
        origin = vec3((ndc.x - p[3][0]) / p[0][0], (ndc.y - p[3][1]) / p[1][1], 0.0);
        ray = vec3(0.0, 0.0, -1.0);
    }
    vec3 offset = origin - centre;
    float a = dot(ray, ray);
    float b = dot(ray, offset);
    float discriminant = b * b - a * (dot(offset, offset) - radius * radius);
    if (discriminant < 0.0)
        discard;
    vec3 surface = origin + ray * ((-b - sqrt(discriminant)) / a);
    gl_FragColor = gl_Color;
    vec4 clip = p * vec4(surface, 1.0);
    gl_FragDepth = 0.5 * (gl_DepthRange.diff * clip.z / clip.w + gl_DepthRange.near + gl_DepthRange.far);
}
