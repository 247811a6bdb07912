// The renderer's shaders: one for the lit shapes, one for the particle sprites, one for the
// interface (shapes and glyphs).
#include <string>

#include "platform/render/RendererImpl.h"

namespace engine {
namespace {

const char* kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uEye;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 vColor;
// Lit at the corners: the shapes are simple, and a software rasteriser then shades each pixel
// with one colour lookup.
void main() {
  vec3 n = normalize(aNormal);
  float diffuse = max(dot(n, -uLightDir), 0.0);
  // Sky above, ground below: shapes keep their form on the side the sun misses.
  float hemi = 0.78 + 0.22 * n.y;
  vec3 lit = aColor.rgb * (uAmbient * hemi + uLightColor * diffuse);
  float fog = clamp((distance(aPos, uEye) - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0);
  vColor = vec4(mix(lit, uFogColor, fog * fog), aColor.a);
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kMeshFs = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

const char* kParticleVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vCorner;
out vec4 vColor;
void main() {
  vCorner = aCorner;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kParticleFs = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float a = vColor.a * (1.0 - smoothstep(0.45, 1.0, length(vCorner)));
  if (a < 0.01) discard;
  fragColor = vec4(vColor.rgb, a);
}
)";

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

GLuint compile(GLenum kind, const char* source, std::string& error) {
  GLuint s = gl::CreateShader(kind);
  gl::ShaderSource(s, 1, &source, nullptr);
  gl::CompileShader(s);
  GLint ok = 0;
  gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    gl::GetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string("shader does not compile: ") + log;
    gl::DeleteShader(s);
    return 0;
  }
  return s;
}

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
  gl::DeleteShader(v);
  gl::DeleteShader(f);
  GLint ok = 0;
  gl::GetProgramiv(p, GL_LINK_STATUS, &ok);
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

bool Renderer::Impl::buildShaders(std::string& error) {
  meshProgram = program(kMeshVs, kMeshFs, error);
  particleProgram = meshProgram ? program(kParticleVs, kParticleFs, error) : 0;
  uiProgram = particleProgram ? program(kUiVs, kUiFs, error) : 0;
  if (!uiProgram) return false;
  uMeshViewProj = gl::GetUniformLocation(meshProgram, "uViewProj");
  uEye = gl::GetUniformLocation(meshProgram, "uEye");
  uLightDir = gl::GetUniformLocation(meshProgram, "uLightDir");
  uLightColor = gl::GetUniformLocation(meshProgram, "uLightColor");
  uAmbient = gl::GetUniformLocation(meshProgram, "uAmbient");
  uFogColor = gl::GetUniformLocation(meshProgram, "uFogColor");
  uFog = gl::GetUniformLocation(meshProgram, "uFog");
  uParticleViewProj = gl::GetUniformLocation(particleProgram, "uViewProj");
  uCanvas = gl::GetUniformLocation(uiProgram, "uCanvas");
  uAtlas = gl::GetUniformLocation(uiProgram, "uAtlas");
  return true;
}

}  // namespace engine
