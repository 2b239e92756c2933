#version 120
// Ray-cast sphere: the ray through this pixel meets the sphere where the
// surface really is, so the colour and the depth are exact and spheres that
// overlap cut each other along their true intersection.

uniform float viewport_mapping_w;
uniform float viewport_mapping_h;

varying vec3 centre;
varying float radius;

void main()
{
    mat4 p = gl_ProjectionMatrix;
    vec2 ndc = 2.0 * gl_FragCoord.xy / vec2(viewport_mapping_w, viewport_mapping_h) - 1.0;
    vec3 origin;
    vec3 ray;
    if (p[2][3] != 0.0) {
        origin = vec3(0.0);
        ray = vec3((ndc.x + p[2][0]) / p[0][0], (ndc.y + p[2][1]) / p[1][1], -1.0);
    } else {
        origin = vec3((ndc.x - p[3][0]) / p[0][0], (ndc.y - p[3][1]) / p[1][1], 0.0);
        ray = vec3(0.0, 0.0, -1.0);
    }
    vec3 offset = origin - centre;
    float a = dot(ray, ray);
    float b = dot(ray, offset);
    float discriminant = b * b - a * (dot(offset, offset) - radius * radius);
    if (discriminant < 0.0)
        discard;
    vec3 surface = origin + ray * ((-b - sqrt(discriminant)) / a);
    vec3 normal = (surface - centre) / radius;

    vec4 light = gl_LightSource[0].position;
    vec3 toLight = normalize(light.w == 0.0 ? light.xyz : light.xyz - surface);
    float diffuse = max(dot(normal, toLight), 0.0);
    vec3 halfway = normalize(toLight - normalize(ray));
    float shininess = max(gl_FrontMaterial.shininess, 8.0);
    float specular = diffuse > 0.0 ? pow(max(dot(normal, halfway), 0.0), shininess) : 0.0;
    vec3 colour = gl_Color.rgb * (gl_LightSource[0].ambient.rgb + gl_LightModel.ambient.rgb
                                  + diffuse * gl_LightSource[0].diffuse.rgb)
                  + specular * gl_LightSource[0].specular.rgb * gl_FrontMaterial.specular.rgb;
    gl_FragColor = vec4(colour, gl_Color.a);

    vec4 clip = p * vec4(surface, 1.0);
    gl_FragDepth = 0.5 * (gl_DepthRange.diff * clip.z / clip.w + gl_DepthRange.near + gl_DepthRange.far);
}
