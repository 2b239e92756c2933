#version 120
// Flat disc in the particle's colour, for pictures without lighting; the
// depth is still the sphere's, so discs cut each other as spheres do.

varying vec3 centre;
varying float radius;

void main()
{
    vec2 xy = vec2(2.0 * gl_PointCoord.x - 1.0, 1.0 - 2.0 * gl_PointCoord.y);
    float r2 = dot(xy, xy);
    if (r2 > 1.0)
        discard;
    gl_FragColor = gl_Color;

    vec4 clip = gl_ProjectionMatrix * vec4(centre + radius * vec3(xy, sqrt(1.0 - r2)), 1.0);
    gl_FragDepth = 0.5 * (gl_DepthRange.diff * clip.z / clip.w + gl_DepthRange.near + gl_DepthRange.far);
}
