#version 120
// The particle's disc and an arrow of the velocity's length drawn over it;
// everything else in the point is discarded.

varying float discRadius;
varying vec2 arrow;

void main()
{
    vec2 xy = vec2(2.0 * gl_PointCoord.x - 1.0, 1.0 - 2.0 * gl_PointCoord.y);
    float size = length(arrow);
    bool onArrow = false;
    if (size > 0.0) {
        vec2 direction = arrow / size;
        float along = dot(xy, direction);
        float across = abs(dot(xy, vec2(-direction.y, direction.x)));
        float headStart = 0.75 * size;
        float width = 0.25 * size;
        onArrow = (along > 0.0 && along < headStart && across < 0.15 * width)
                  || (along >= headStart && along < size && across < width * (size - along) / (size - headStart));
    }
    if (onArrow) {
        gl_FragColor = vec4(mix(gl_Color.rgb, vec3(1.0), 0.6), gl_Color.a);
        return;
    }
    float r2 = dot(xy, xy) / (discRadius * discRadius);
    if (r2 > 1.0)
        discard;
    gl_FragColor = vec4(gl_Color.rgb * (0.3 + 0.7 * sqrt(1.0 - r2)), gl_Color.a);
}
