#version 120
// Phong-shaded sphere with a dark outline round its silhouette.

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
    vec3 halfway = normalize(toLight + normalize(-surface));
    float shininess = max(gl_FrontMaterial.shininess, 8.0);
    float specular = diffuse > 0.0 ? pow(max(dot(normal, halfway), 0.0), shininess) : 0.0;
    vec3 colour = gl_Color.rgb * (gl_LightSource[0].ambient.rgb + gl_LightModel.ambient.rgb
                                  + diffuse * gl_LightSource[0].diffuse.rgb)
                  + specular * gl_LightSource[0].specular.rgb * gl_FrontMaterial.specular.rgb;
    // The outer tenth of the radius is the outline.
    float outline = smoothstep(0.8, 0.86, r2);
    gl_FragColor = vec4(mix(colour, vec3(0.0), outline), gl_Color.a);

    vec4 clip = gl_ProjectionMatrix * vec4(surface, 1.0);
    gl_FragDepth = 0.5 * (gl_DepthRange.diff * clip.z / clip.w + gl_DepthRange.near + gl_DepthRange.far);
}
