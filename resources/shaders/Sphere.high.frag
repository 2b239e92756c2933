#version 120
// Phong-shaded sphere for the finest quality: lights 0 and 1, the surface
// hit by the ray through this pixel's centre in the sprite, and its depth.

varying vec3 centre;
varying float radius;

vec3 lit(int i, vec3 normal, vec3 surface, vec3 toEye)
{
    vec4 light = gl_LightSource[i].position;
    vec3 toLight = normalize(light.w == 0.0 ? light.xyz : light.xyz - surface);
    float diffuse = max(dot(normal, toLight), 0.0);
    vec3 halfway = normalize(toLight + toEye);
    float shininess = max(gl_FrontMaterial.shininess, 8.0);
    float specular = diffuse > 0.0 ? pow(max(dot(normal, halfway), 0.0), shininess) : 0.0;
    return gl_Color.rgb * (gl_LightSource[i].ambient.rgb + diffuse * gl_LightSource[i].diffuse.rgb)
           + specular * gl_LightSource[i].specular.rgb * gl_FrontMaterial.specular.rgb;
}

void main()
{
    vec2 xy = vec2(2.0 * gl_PointCoord.x - 1.0, 1.0 - 2.0 * gl_PointCoord.y);
    float r2 = dot(xy, xy);
    if (r2 > 1.0)
        discard;
    vec3 normal = vec3(xy, sqrt(1.0 - r2));
    vec3 surface = centre + radius * normal;
    vec3 toEye = normalize(-surface);

    vec3 colour = gl_Color.rgb * gl_LightModel.ambient.rgb + lit(0, normal, surface, toEye)
                  + lit(1, normal, surface, toEye);
    // A soft rim keeps the edge from looking cut out.
    colour *= mix(0.85, 1.0, smoothstep(0.0, 0.35, normal.z));
    gl_FragColor = vec4(colour, gl_Color.a);

    vec4 clip = gl_ProjectionMatrix * vec4(surface, 1.0);
    gl_FragDepth = 0.5 * (gl_DepthRange.diff * clip.z / clip.w + gl_DepthRange.near + gl_DepthRange.far);
}
