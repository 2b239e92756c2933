#version 120
// The sphere swept back along its trail, fading out towards the trail's end;
// drawn with blending, so the fade shows what lies behind.

varying float discRadius;
varying vec2 trail;

void main()
{
    vec2 xy = vec2(2.0 * gl_PointCoord.x - 1.0, 1.0 - 2.0 * gl_PointCoord.y);
    float length2 = dot(trail, trail);
    // Where along the trail this pixel lies, 0 at the particle, 1 at the end.
    float along = length2 > 0.0 ? clamp(dot(xy, trail) / length2, 0.0, 1.0) : 0.0;
    vec2 fromAxis = xy - along * trail;
    float r2 = dot(fromAxis, fromAxis) / (discRadius * discRadius);
    if (r2 > 1.0)
        discard;
    float shade = 0.3 + 0.7 * sqrt(1.0 - r2);
    gl_FragColor = vec4(gl_Color.rgb * shade, gl_Color.a * (1.0 - along));
}
