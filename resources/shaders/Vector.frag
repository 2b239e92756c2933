#version 120
// A dark disc in the particle's colour carrying a light arrow that points
// along the velocity, tip near the rim.

varying vec2 direction;

void main()
{
    vec2 xy = vec2(2.0 * gl_PointCoord.x - 1.0, 1.0 - 2.0 * gl_PointCoord.y);
    if (dot(xy, xy) > 1.0)
        discard;
    vec3 disc = gl_Color.rgb * 0.4;
    vec3 arrow = mix(gl_Color.rgb, vec3(1.0), 0.6);
    // Along and across the arrow.
    float along = dot(xy, direction);
    float across = abs(dot(xy, vec2(-direction.y, direction.x)));
    bool moving = dot(direction, direction) > 0.0;
    bool shaft = along > -0.7 && along < 0.4 && across < 0.1;
    bool head = along >= 0.4 && along < 0.9 && across < 0.7 * (0.9 - along);
    gl_FragColor = vec4(moving && (shaft || head) ? arrow : disc, gl_Color.a);
}
