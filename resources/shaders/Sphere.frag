#version 120
// Radial sprite: the particle's colour darkening from the centre to the rim,
// as a sphere lit from the eye looks, with the depth of the surface.

varying vec3 centre;
varying float radius;

void main()
{
    vec2 xy = vec2(2.0 * gl_PointCoord.x - 1.0, 1.0 - 2.0 * gl_PointCoord.y);
    float r2 = dot(xy, xy);
    if (r2 > 1.0)
        discard;
    float height = sqrt(1.0 - r2);
    gl_FragColor = vec4(gl_Color.rgb * (0.25 + 0.75 * height), gl_Color.a);

    vec4 clip = gl_ProjectionMatrix * vec4(centre + vec3(radius * xy, radius * height), 1.0);
    gl_FragDepth = 0.5 * (gl_DepthRange.diff * clip.z / clip.w + gl_DepthRange.near + gl_DepthRange.far);
}
