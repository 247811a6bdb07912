// The renderer's shaders: the lit shapes, their shadow map, the sky, the particle sprites and
// the interface (shapes and glyphs).
#include <string>

#include "platform/render/RendererImpl.h"

namespace engine {
namespace {

// Positions go straight into both matrices with no model matrix, so they must arrive in world
// space. uLightDir is the way the light travels, hence the minus sign. n.y from -1 to 1 maps to 0
// to 1, so a wall gets an even 0.5 mix of sky and ground. The step along the normal is
// uShadowOffset.x for a face square to the sun and three times that for one edge-on or turned
// away.
const char* kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
layout(location = 4) in vec4 aLayer;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform vec3 uEye;
uniform vec3 uLightDir;
uniform vec2 uShadowOffset;  // x: how far a point steps out along its normal before the lookup
out vec4 vColor;
out vec2 vLight;  // the sun on the face, and how far it looks up (0 down, 1 up)
out vec3 vShadow;
out vec3 vPos;
out vec3 vUv;     // z: the pattern, the same at every corner of a face

// Lit at the corners; shadowed, patterned and fogged per pixel, since a big face (the ground) has
// its corners far out of the shadow map and the fog. The shapes are simple, and a software
// rasteriser shades each pixel cheaply that way.
void main() {
  vec3 n = normalize(aNormal);
  float facing = dot(n, -uLightDir);
  // Sky above, ground below: the side the sun misses keeps its form.
  vLight = vec2(max(facing, 0.0), n.y * 0.5 + 0.5);
  // Stepping out along the normal, further where the sun grazes, keeps a face off its own depth.
  vec3 p = aPos + n * uShadowOffset.x * (1.0 + 2.0 * (1.0 - clamp(facing, 0.0, 1.0)));
  vShadow = (uShadowMatrix * vec4(p, 1.0)).xyz;
  vPos = aPos;
  vColor = aColor;
  vUv = vec3(aUv, aLayer.x);
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Pattern 0 is the plain colour, and pattern k reads slice k - 1 after rounding off interpolation
// error. The texel's alpha goes from tinting the base colour (0) to replacing it (1). Glow is
// added after the lighting, so shadow does not dim it, but fog still covers it. Fog at half its
// range becomes 0.5 * 1.5 = 0.75, and the 1e-3 guards a range of zero. Shadows start to fade at
// 0.8 of the map's radius, are half gone at 0.9 and end at 1. Faces the sun misses skip the
// lookups, since their sunlight is zero anyway.
const char* kMeshFs = R"(#version 330 core
in vec4 vColor;
in vec2 vLight;
in vec3 vShadow;
in vec3 vPos;
in vec3 vUv;
uniform sampler2DShadow uShadowMap;
uniform sampler2DArray uPatterns;
uniform int uShadows;
uniform float uShadowTexel;
uniform vec3 uFogColor;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uEye;
uniform vec2 uFog;
uniform vec3 uShadowCentre;
uniform vec2 uShadowOffset;  // y: the map's radius round its centre
out vec4 fragColor;
void main() {
  // Shadows fade out towards the edge of the map rather than stopping at a line.
  float shadowFade =
      clamp((distance(vPos.xz, uShadowCentre.xz) / uShadowOffset.y - 0.8) * 5.0, 0.0, 1.0);
  float fog = clamp((distance(vPos, uEye) - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0);
  fog *= 2.0 - fog;
  vec3 base = vColor.rgb;
  vec3 glow = vec3(0.0);
  float layer = floor(vUv.z + 0.5);
  if (layer > 0.5) {
    vec4 t = texture(uPatterns, vec3(vUv.xy, layer - 1.0));
    base = mix(base * t.rgb, t.rgb, t.a);
    glow = t.rgb * t.a * smoothstep(0.7, 0.9, t.r) * 0.45;
  }
  float sun = 1.0;
  if (uShadows == 1 && vLight.x > 0.001 && shadowFade < 1.0) {
    // Four filtered taps a texel and a half apart: a soft edge about three texels wide.
    float o = uShadowTexel * 0.75;
    float s = texture(uShadowMap, vec3(vShadow.xy + vec2(-o, -o), vShadow.z)) +
              texture(uShadowMap, vec3(vShadow.xy + vec2(o, -o), vShadow.z)) +
              texture(uShadowMap, vec3(vShadow.xy + vec2(-o, o), vShadow.z)) +
              texture(uShadowMap, vec3(vShadow.xy + vec2(o, o), vShadow.z));
    sun = mix(s * 0.25, 1.0, shadowFade);
  }
  vec3 ambient = mix(uGroundAmbient, uSkyAmbient, vLight.y);
  vec3 lit = base * (ambient + uLightColor * (vLight.x * sun)) + glow;
  fragColor = vec4(mix(lit, uFogColor, fog), vColor.a);
}
)";

// Depth needs the position alone, read from the same attribute slot as in the mesh shader. This
// uViewProj belongs to the shadow program and is set through its own location.
const char* kShadowVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * vec4(aPos, 1.0); }
)";

// Nothing is written here because the depth comes from the rasterised position by itself.
const char* kShadowFs = R"(#version 330 core
void main() {}
)";

// A triangle over the whole screen; each pixel looks out along its own ray.
const char* kSkyVs = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vNdc = p;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// The horizon turns into full ground colour by d.y = -0.125, while the power of 0.55 lifts the
// zenith colour quickly: at d.y = 0.5 the mix is already about 0.68. The sun is a disc, full
// within about 2 degrees of its centre and gone by 2.8, plus a tight glow and a wide one. Those
// limits are cosines, so uSun must have unit length. Clamping the dot product at 0 keeps pow away
// from a negative base, for which GLSL gives no defined result.
const char* kSkyFs = R"(#version 330 core
in vec2 vNdc;
uniform vec3 uRight;    // the camera's axes, scaled to the edges of the view
uniform vec3 uUp;
uniform vec3 uForward;
uniform vec3 uSun;      // towards the sun
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
  vec3 d = normalize(uForward + vNdc.x * uRight + vNdc.y * uUp);
  vec3 c = d.y > 0.0 ? mix(uHorizon, uZenith, pow(d.y, 0.55))
                     : mix(uHorizon, uGround, clamp(-d.y * 8.0, 0.0, 1.0));
  float s = max(dot(d, uSun), 0.0);
  c += uSunColor * (smoothstep(0.9988, 0.9994, s) * 1.5 + pow(s, 90.0) * 0.35 + pow(s, 8.0) * 0.1);
  fragColor = vec4(c, 1.0);
}
)";

// Edge smoothing after the scene: where the brightness steps sharply, the pixel is blended with
// its neighbours along the edge (a small cousin of the usual fast approximate filters).
const char* kSmoothFs = R"(#version 330 core
in vec2 vNdc;
uniform sampler2D uPicture;
uniform vec2 uTexel;
out vec4 fragColor;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  vec2 uv = vNdc * 0.5 + 0.5;
  vec3 m = texture(uPicture, uv).rgb;
  float lm = luma(m);
  float nw = luma(texture(uPicture, uv + vec2(-1.0, 1.0) * uTexel).rgb);
  float ne = luma(texture(uPicture, uv + vec2(1.0, 1.0) * uTexel).rgb);
  float sw = luma(texture(uPicture, uv + vec2(-1.0, -1.0) * uTexel).rgb);
  float se = luma(texture(uPicture, uv + vec2(1.0, -1.0) * uTexel).rgb);
  float lo = min(lm, min(min(nw, ne), min(sw, se)));
  float hi = max(lm, max(max(nw, ne), max(sw, se)));
  // Flat areas stay as they are: most of the picture, and the cheap way out.
  if (hi - lo < max(0.04, hi * 0.12)) {
    fragColor = vec4(m, 1.0);
    return;
  }
  // Along the edge, which runs across the way the brightness changes.
  vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
  float reduce = max((nw + ne + sw + se) * 0.03125, 1.0 / 128.0);
  dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), -8.0, 8.0) * uTexel;
  vec3 a = 0.5 * (texture(uPicture, uv - dir / 6.0).rgb + texture(uPicture, uv + dir / 6.0).rgb);
  vec3 b = 0.5 * a + 0.25 * (texture(uPicture, uv - dir * 0.5).rgb +
                             texture(uPicture, uv + dir * 0.5).rgb);
  float lb = luma(b);
  fragColor = vec4(lb < lo || lb > hi ? a : b, 1.0);
}
)";

// aPos is already the finished corner of the sprite, so nothing is turned towards the camera here.
// vHard is flat because it is a switch rather than a quantity, and is taken from one vertex of
// each triangle; a sprite's corners should therefore all carry the same value.
const char* kParticleVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aHard;
uniform mat4 uViewProj;
out vec2 vCorner;
out vec4 vColor;
flat out float vHard;
void main() {
  vCorner = aCorner;
  vColor = aColor;
  vHard = aHard;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// The distance from the middle shapes the square into a disc. A puff is full out to 0.45, half
// gone at 0.725 and empty at 1. A chunk is cut off at 0.9, where its colour has dropped to 1 -
// 0.35 * 0.9 = 0.685 of the original. Discarding the nearly empty pixels also keeps them from
// writing depth.
const char* kParticleFs = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
flat in float vHard;
out vec4 fragColor;
void main() {
  float r = length(vCorner);
  // Chunks are solid, a little darker at the rim; puffs fade out from the middle.
  float a = vHard > 0.5 ? (r < 0.9 ? 1.0 : 0.0) : 1.0 - smoothstep(0.45, 1.0, r);
  a *= vColor.a;
  if (a < 0.01) discard;
  vec3 c = vHard > 0.5 ? vColor.rgb * (1.0 - 0.35 * r) : vColor.rgb;
  fragColor = vec4(c, a);
}
)";

// Maps canvas units, with the origin at the top left and y downwards, to clip space. On an 800 x
// 600 canvas (0, 0) becomes (-1, 1), the middle (400, 300) becomes (0, 0) and (800, 600) becomes
// (1, -1). Both sides of uCanvas must be above zero.
const char* kUiVs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uCanvas;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos.x / uCanvas.x * 2.0 - 1.0, 1.0 - aPos.y / uCanvas.y * 2.0, 0.0, 1.0);
}
)";

// All corners of a shape carry -1, so the interpolated value stays negative across it, and one
// program can draw shapes and glyphs in a single batch. A glyph's coverage scales only the alpha;
// its colour comes from the vertices.
const char* kUiFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
  // Shapes carry a negative coordinate; glyphs take their coverage from the atlas.
  float a = vUv.x < 0.0 ? 1.0 : texture(uAtlas, vUv).r;
  fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

// Returns 0 on failure, which GL never uses as a shader's name, with the driver's log in error. A
// shader that compiled belongs to the caller, who has to delete it.
GLuint compile(GLenum kind, const char* source, std::string& error) {
  GLuint s = gl::CreateShader(kind);
  gl::ShaderSource(s, 1, &source, nullptr);
  gl::CompileShader(s);
  GLint ok = 0;
  gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // A longer log is cut to 1023 characters and its terminator.
    char log[1024] = {};
    gl::GetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string("shader does not compile: ") + log;
    gl::DeleteShader(s);
    return 0;
  }
  return s;
}

// Both shaders are used up here whatever happens: the vertex shader is deleted by hand if the
// fragment one fails, and both go after the link. The caller owns the program returned, or gets 0
// with error set.
GLuint program(const char* vs, const char* fs, std::string& error) {
  GLuint v = compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  GLuint f = compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    gl::DeleteShader(v);
    return 0;
  }
  GLuint p = gl::CreateProgram();
  gl::AttachShader(p, v);
  gl::AttachShader(p, f);
  gl::LinkProgram(p);
  // While attached, a shader is only marked for deletion, and it goes away together with the
  // program.
  gl::DeleteShader(v);
  gl::DeleteShader(f);
  GLint ok = 0;
  gl::GetProgramiv(p, GL_LINK_STATUS, &ok);
  // Two shaders that compile can still fail here, for instance when an input of the second has no
  // matching output in the first.
  if (!ok) {
    char log[1024] = {};
    gl::GetProgramInfoLog(p, sizeof log, nullptr, log);
    error = std::string("shaders do not link: ") + log;
    gl::DeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace

// Each program is built only if the one before it succeeded, so error keeps the first failure and
// the later members become 0. Testing the last one therefore covers all six. Locations are looked
// up only after that, since they exist only for a linked program.
bool Renderer::Impl::buildShaders(std::string& error) {
  meshProgram = program(kMeshVs, kMeshFs, error);
  particleProgram = meshProgram ? program(kParticleVs, kParticleFs, error) : 0;
  uiProgram = particleProgram ? program(kUiVs, kUiFs, error) : 0;
  skyProgram = uiProgram ? program(kSkyVs, kSkyFs, error) : 0;
  shadowProgram = skyProgram ? program(kShadowVs, kShadowFs, error) : 0;
  // Shares the sky's vertex shader: its one big triangle covers the screen, and vNdc * 0.5 + 0.5
  // gives the picture coordinate.
  smoothProgram = shadowProgram ? program(kSkyVs, kSmoothFs, error) : 0;
  if (!smoothProgram) return false;
  uSmoothPicture = gl::GetUniformLocation(smoothProgram, "uPicture");
  uSmoothTexel = gl::GetUniformLocation(smoothProgram, "uTexel");
  // A name the linked program does not use yields -1, and GL ignores a value set at that location.
  const auto mesh = [&](const char* name) { return gl::GetUniformLocation(meshProgram, name); };
  uMeshViewProj = mesh("uViewProj");
  uEye = mesh("uEye");
  uLightDir = mesh("uLightDir");
  uLightColor = mesh("uLightColor");
  uSkyAmbient = mesh("uSkyAmbient");
  uGroundAmbient = mesh("uGroundAmbient");
  uFogColor = mesh("uFogColor");
  uFog = mesh("uFog");
  uShadowMatrix = mesh("uShadowMatrix");
  // Both stages declare this uniform, the vertex shader reading x and the fragment shader y;
  // linking merges them, so one location serves both.
  uShadowOffset = mesh("uShadowOffset");
  uShadowCentre = mesh("uShadowCentre");
  uShadows = mesh("uShadows");
  uShadowMap = mesh("uShadowMap");
  uPatterns = mesh("uPatterns");
  uShadowTexel = mesh("uShadowTexel");
  const auto sky = [&](const char* name) { return gl::GetUniformLocation(skyProgram, name); };
  uSkyRight = sky("uRight");
  uSkyUp = sky("uUp");
  uSkyForward = sky("uForward");
  uSkySun = sky("uSun");
  uSkyZenith = sky("uZenith");
  uSkyHorizon = sky("uHorizon");
  uSkyGround = sky("uGround");
  uSkySunColor = sky("uSunColor");
  // Locations belong to a program, so the uViewProj of the mesh, shadow and particle programs are
  // three separate values, each to be set while its own program is in use.
  uShadowViewProj = gl::GetUniformLocation(shadowProgram, "uViewProj");
  uParticleViewProj = gl::GetUniformLocation(particleProgram, "uViewProj");
  uCanvas = gl::GetUniformLocation(uiProgram, "uCanvas");
  // Holds a texture unit rather than a texture; drawUi sets it to 0 and binds the font's texture
  // to that unit.
  uAtlas = gl::GetUniformLocation(uiProgram, "uAtlas");
  return true;
}

}  // namespace engine
