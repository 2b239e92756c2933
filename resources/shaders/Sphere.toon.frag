#version 120
// Cartoon sphere: light 0's diffuse term in three flat bands, a white
// highlight spot and a black outline.

varying vec3 centre;
varying float radius;

void main()
{
    vec2 xy = vec2(2.0 * gl_PointCoord.x - 1.0, 1.0 - 2.0 * gl_PointCoord.y);
    float r2 = dot(xy, xy);
    if (r2 > 1.0)
        discard;
    vec3 normal = vec3(xy, sqrt(1.0 - r2));
    vec3 surface = centre + radius * normal;

    vec4 light = gl_LightSource[0].position;
    vec3 toLight = normalize(light.w == 0.0 ? light.xyz : light.xyz - surface);
    float diffuse = max(dot(normal, toLight), 0.0);
    float band = diffuse > 0.8 ? 1.0 : diffuse > 0.4 ? 0.7 : 0.4;
    vec3 colour = gl_Color.rgb * band;
    vec3 halfway = normalize(toLight + normalize(-surface));
    if (dot(normal, halfway) > 0.97)
        colour = vec3(1.0);
    if (r2 > 0.8)
        colour = vec3(0.0);
    gl_FragColor = vec4(colour, gl_Color.a);

    vec4 clip = gl_ProjectionMatrix * vec4(surface, 1.0);
    gl_FragDepth = 0.5 * (gl_DepthRange.diff * clip.z / clip.w + gl_DepthRange.near + gl_DepthRange.far);
}
