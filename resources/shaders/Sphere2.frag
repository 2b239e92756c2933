#version 120
// Phong-shaded sphere: the normal rebuilt from the point coordinate, lit by
// light 0 with the front material's highlight, and the depth of the surface.
// The light and eye directions are those of the centre: on a sphere a few
// pixels across they differ from the surface's by less than a shade.

varying vec3 centre;
varying float radius;
varying vec3 toLight;
varying vec3 halfway;
varying vec3 ambientColour;
varying vec3 diffuseColour;
varying vec3 specularColour;

void main()
{
    vec2 xy = vec2(2.0 * gl_PointCoord.x - 1.0, 1.0 - 2.0 * gl_PointCoord.y);
    float r2 = dot(xy, xy);
    if (r2 > 1.0)
        discard;
    vec3 normal = vec3(xy, sqrt(1.0 - r2));
    float diffuse = max(dot(normal, toLight), 0.0);
    // Schlick's rational form of pow(c, n): the same highlight for a division.
    float n = max(gl_FrontMaterial.shininess, 8.0);
    float c = max(dot(normal, halfway), 0.0);
    float specular = diffuse > 0.0 ? c / (n - n * c + c) : 0.0;
    gl_FragColor = vec4(ambientColour + diffuse * diffuseColour + specular * specularColour, gl_Color.a);

    // Only the rows of the projection that give depth.
    float z = centre.z + radius * normal.z;
    float ndc = (gl_ProjectionMatrix[2][2] * z + gl_ProjectionMatrix[3][2])
                / (gl_ProjectionMatrix[2][3] * z + gl_ProjectionMatrix[3][3]);
    gl_FragDepth = 0.5 * (gl_DepthRange.diff * ndc + gl_DepthRange.near + gl_DepthRange.far);
}
