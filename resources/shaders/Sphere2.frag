#version 120
// Phong-shaded sphere: the normal rebuilt from the point coordinate, light 0
// and the front material's highlight, and the depth of the surface.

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
    vec3 toEye = normalize(-surface);
    float diffuse = max(dot(normal, toLight), 0.0);
    vec3 halfway = normalize(toLight + toEye);
    float shininess = max(gl_FrontMaterial.shininess, 8.0);
    float specular = diffuse > 0.0 ? pow(max(dot(normal, halfway), 0.0), shininess) : 0.0;

    vec3 colour = gl_Color.rgb * (gl_LightSource[0].ambient.rgb + gl_LightModel.ambient.rgb
                                  + diffuse * gl_LightSource[0].diffuse.rgb)
                  + specular * gl_LightSource[0].specular.rgb * gl_FrontMaterial.specular.rgb;
    gl_FragColor = vec4(colour, gl_Color.a);

    vec4 clip = gl_ProjectionMatrix * vec4(surface, 1.0);
    float ndc = clip.z / clip.w;
    gl_FragDepth = 0.5 * (gl_DepthRange.diff * ndc + gl_DepthRange.near + gl_DepthRange.far);
}
