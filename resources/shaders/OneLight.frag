#version 120
// Sphere lit by the single light the vertex program chose: ambient plus
// diffuse, no highlight, with the depth of the surface.

varying vec3 centre;
varying float radius;
varying vec3 toLight;

void main()
{
    vec2 xy = vec2(2.0 * gl_PointCoord.x - 1.0, 1.0 - 2.0 * gl_PointCoord.y);
    float r2 = dot(xy, xy);
    if (r2 > 1.0)
        discard;
    vec3 normal = vec3(xy, sqrt(1.0 - r2));
    float diffuse = max(dot(normal, toLight), 0.0);
    gl_FragColor = vec4(gl_Color.rgb * (0.2 + 0.8 * diffuse), gl_Color.a);

    vec4 clip = gl_ProjectionMatrix * vec4(centre + radius * normal, 1.0);
    gl_FragDepth = 0.5 * (gl_DepthRange.diff * clip.z / clip.w + gl_DepthRange.near + gl_DepthRange.far);
}
