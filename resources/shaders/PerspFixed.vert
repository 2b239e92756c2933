#version 120
// The point for a ray-cast sphere: it covers the sphere's true outline,
// which in perspective is an ellipse off the centre's projection, so the
// point sits at the middle of the outline's screen bounds.

attribute float psize;
uniform float viewport_mapping_w;
uniform float viewport_mapping_h;

varying vec3 centre;
varying float radius;

// The outline's bounds along one screen axis as slopes (axis over depth),
// from the two tangent lines through the eye; u is the centre's offset
// along the axis, depth its distance in front of the eye.
vec2 tangentSlopes(float u, float depth)
{
    float t = sqrt(max(u * u + depth * depth - radius * radius, 0.0));
    float low = depth * t + u * radius;
    float high = depth * t - u * radius;
    // An outline reaching behind the eye has no bound: cover everything.
    if (low <= 0.0 || high <= 0.0)
        return vec2(-1e4, 1e4);
    return vec2((u * t - depth * radius) / low, (u * t + depth * radius) / high);
}

void main()
{
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    centre = eye.xyz;
    radius = psize * length(gl_ModelViewMatrix[0].xyz);
    vec4 clip = gl_ProjectionMatrix * eye;
    gl_FrontColor = gl_Color;
    mat4 p = gl_ProjectionMatrix;
    vec2 low;
    vec2 high;
    if (p[2][3] != 0.0) {
        vec2 x = tangentSlopes(centre.x, -centre.z);
        vec2 y = tangentSlopes(centre.y, -centre.z);
        low = vec2(p[0][0] * x.x - p[2][0], p[1][1] * y.x - p[2][1]);
        high = vec2(p[0][0] * x.y - p[2][0], p[1][1] * y.y - p[2][1]);
    } else {
        low = clip.xy - vec2(p[0][0], p[1][1]) * radius;
        high = clip.xy + vec2(p[0][0], p[1][1]) * radius;
    }
    vec2 pixels = 0.5 * (high - low) * vec2(viewport_mapping_w, viewport_mapping_h);
    // Two pixels spare for the rounding of the point's corners to pixels.
    gl_PointSize = clamp(max(pixels.x, pixels.y) + 2.0, 1.0, 4096.0);
    gl_Position = vec4(0.5 * (low + high) * clip.w, clip.z, clip.w);
}
