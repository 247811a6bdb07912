/*
 * Owns the renderer's OpenGL objects and turns one engine frame into a finished picture. Once
 * init() has set everything up and marked it ready, the engine's Render phase calls render(),
 * which draws the scene, smooths it when a picture for that is available, and puts the interface
 * on top. With kept frames the result lands in an offscreen picture first and is then copied to
 * the window, which is what readLastFrame() reads. Size, suspension and kept-frame settings are
 * only stored here and take effect at the next render(). The pointer presses feed the pressed look
 * of controls.
 */
#include "platform/render/Renderer.h"

#include <time.h>

#include "platform/core/Log.h"
#include "platform/render/RendererImpl.h"
#include "platform/render/SurfacePatterns.h"

namespace engine {
namespace {

// CPU time used by the calling thread, not wall time, so time spent blocked is not counted. 2 s
// and 500,000 ns give 2000.5 ms.
double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

}  // namespace

bool Renderer::Impl::init(void* (*getProcAddress)(const char*), std::string& error) {
  std::string missing;
  if (!gl::load(getProcAddress, missing)) {
    error = "the OpenGL driver lacks " + missing;
    return false;
  }
  if (!buildShaders(error)) return false;

  // Flat layout: primitive * levels + level, the same sum addMesh() uses to look a shape up. With
  // 4 levels, k = 6 is primitive 1 at level 2.
  for (int k = 0; k < kPrimitiveCount * kRenderDetailLevels; ++k)
    shapes[k] = buildPrimitive(static_cast<PrimitiveType>(k / kRenderDetailLevels),
                               k % kRenderDetailLevels);
  gl::GenVertexArrays(1, &sceneVao);
  gl::BindVertexArray(sceneVao);
  // Which attributes are enabled is kept in the vertex array, so once is enough. Their pointers
  // are set at each draw instead, because the streams change buffers with every upload.
  for (GLuint a = 0; a <= 4; ++a) gl::EnableVertexAttribArray(a);
  sceneVertexStream.create();
  shadowIndexStream.create();
  sceneIndexStream.create();
  particleStream.create();
  uiStream.create();

  gl::GenVertexArrays(1, &particleVao);
  gl::BindVertexArray(particleVao);
  for (GLuint a = 0; a <= 3; ++a) gl::EnableVertexAttribArray(a);
  gl::GenVertexArrays(1, &skyVao);  // no attributes: the sky makes its own corners

  gl::GenVertexArrays(1, &uiVao);
  gl::BindVertexArray(uiVao);
  for (GLuint a = 0; a <= 2; ++a) gl::EnableVertexAttribArray(a);
  gl::BindVertexArray(0);

  std::string fontError;
  // A missing font does not fail init(): fontTexture stays 0 and set-up goes on.
  if (font.load(Font::defaultPath(), fontError)) {
    gl::GenTextures(1, &fontTexture);
    gl::BindTexture(GL_TEXTURE_2D, fontTexture);
    // The atlas has one byte a pixel. With the default alignment of 4, rows whose width is not a
    // multiple of 4 would be read skewed.
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.atlasWidth(), font.atlasHeight(), 0, GL_RED,
                   GL_UNSIGNED_BYTE, font.atlas().data());
    gl::GenerateMipmap(GL_TEXTURE_2D);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  } else {
    log::warning("text: " + fontError +
                 " (the fonts-dejavu-core package has it); texts are "
                 "not drawn");
  }

  buildShadowMap();
  buildPatterns();

  sceneVerts.reserve(1 << 15);
  shadowIndices.reserve(1 << 16);
  solidIndices.reserve(1 << 16);
  seeThroughIndices.reserve(1 << 12);
  // Six corners a sprite, so this is room for 1024 sprites; beyond that the vector grows. The
  // scene lists are cleared for each view, which keeps their memory.
  particles.reserve(6 * 1024);
  uiVerts.reserve(8192);
  interfaceOrder.reserve(256);
  glyphs.reserve(1024);
  onTop.reserve(4);
  registry = &engine.service<DrawRegistry>();
  registry->setDrawn(true);
  // OpenGL holds an error until it is asked for, so this one check covers the set-up calls above.
  // Until `ready` is set, render() returns before it touches OpenGL.
  if (gl::GetError() != GL_NO_ERROR) {
    error = "the OpenGL driver refused to set up the renderer";
    return false;
  }
  ready = true;
  return true;
}

void Renderer::Impl::destroy() {
  if (registry) registry->setDrawn(false);
  if (!gl::DeleteBuffers) return;  // never initialised
  // Names still 0 after an init() that stopped early do no harm here: OpenGL ignores 0 when
  // deleting.
  gl::DeleteVertexArrays(1, &sceneVao);
  sceneVertexStream.destroy();
  sceneIndexStream.destroy();
  particleStream.destroy();
  uiStream.destroy();
  gl::DeleteVertexArrays(1, &particleVao);
  gl::DeleteVertexArrays(1, &uiVao);
  gl::DeleteVertexArrays(1, &skyVao);
  shadowIndexStream.destroy();
  if (fontTexture) gl::DeleteTextures(1, &fontTexture);
  if (patternTexture) gl::DeleteTextures(1, &patternTexture);
  if (shadowTexture) gl::DeleteTextures(1, &shadowTexture);
  if (shadowFbo) gl::DeleteFramebuffers(1, &shadowFbo);
  // ensureSceneFbo() makes these three together, so the framebuffer's name stands for all of them.
  if (sceneFbo) {
    gl::DeleteFramebuffers(1, &sceneFbo);
    gl::DeleteTextures(1, &sceneColor);
    gl::DeleteRenderbuffers(1, &sceneDepth);
  }
  if (fbo) {
    gl::DeleteFramebuffers(1, &fbo);
    gl::DeleteRenderbuffers(1, &fboColor);
    gl::DeleteRenderbuffers(1, &fboDepth);
  }
  if (meshProgram) gl::DeleteProgram(meshProgram);
  if (particleProgram) gl::DeleteProgram(particleProgram);
  if (uiProgram) gl::DeleteProgram(uiProgram);
  if (skyProgram) gl::DeleteProgram(skyProgram);
  if (shadowProgram) gl::DeleteProgram(shadowProgram);
  if (smoothProgram) gl::DeleteProgram(smoothProgram);
}

void Renderer::Impl::buildShadowMap() {
  gl::GenTextures(1, &shadowTexture);
  gl::BindTexture(GL_TEXTURE_2D, shadowTexture);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  // Compared in the lookup and filtered: each tap is already a 2 x 2 blend.
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  // Outside the map nothing is in shadow.
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  // The border holds the farthest depth, 1, so the comparison passes there: a reference of 0.7 <=
  // 1 counts as lit.
  const float border[4] = {1, 1, 1, 1};
  gl::TexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
  gl::GenFramebuffers(1, &shadowFbo);
  gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
  // There is no colour attachment, so colour drawing and reading are switched off; older OpenGL
  // versions call the framebuffer incomplete otherwise.
  gl::DrawBuffer(GL_NONE);
  gl::ReadBuffer(GL_NONE);
  // When this is false, fitShadow() leaves the shadow radius at 0, so no shape counts as a caster
  // and the map is never drawn.
  shadowsReady = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (!shadowsReady) log::warning("render: no shadow map; the scene is drawn without shadows");
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::Impl::buildPatterns() {
  gl::GenTextures(1, &patternTexture);
  gl::BindTexture(GL_TEXTURE_2D_ARRAY, patternTexture);
  // The font upload may have left this at 1. At four bytes a texel, each row is a multiple of 4
  // anyway.
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  std::vector<uint8_t> all;
  all.reserve(static_cast<size_t>(kSurfacePatternSize) * kSurfacePatternSize * 4 *
              kSurfacePatterns);
  // Counts from 1 because 0 means the plain colour in a vertex. Surface 1 therefore lands in array
  // layer 0, surface 2 in layer 1.
  for (int i = 1; i <= kSurfacePatterns; ++i) {
    const std::vector<uint8_t> one = buildSurfacePattern(static_cast<Surface>(i));
    all.insert(all.end(), one.begin(), one.end());
  }
  // Reads size * size * 4 bytes for each layer, so buildSurfacePattern() must return exactly that
  // many or the later layers shift.
  gl::TexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, kSurfacePatternSize, kSurfacePatternSize,
                 kSurfacePatterns, 0, GL_RGBA, GL_UNSIGNED_BYTE, all.data());
  gl::GenerateMipmap(GL_TEXTURE_2D_ARRAY);
  gl::TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
  gl::TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
  gl::BindTexture(GL_TEXTURE_2D_ARRAY, 0);
}

// Makes the scene's picture on first use and gives it new storage when the drawable size changes.
// A failure is remembered and not tried again, so the warning comes once. The early returns bind
// nothing, so the caller has to bind its framebuffer itself.
bool Renderer::Impl::ensureSceneFbo() {
  if (sceneFboFailed) return false;
  if (sceneFbo && sceneW == drawW && sceneH == drawH) return true;
  if (!sceneFbo) {
    gl::GenFramebuffers(1, &sceneFbo);
    gl::GenTextures(1, &sceneColor);
    gl::GenRenderbuffers(1, &sceneDepth);
  }
  gl::BindTexture(GL_TEXTURE_2D, sceneColor);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, drawW, drawH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // The picture has no mipmaps. The default minifying filter expects them and would leave the
  // texture incomplete.
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl::BindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
  gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, drawW, drawH);
  gl::BindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
  gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor, 0);
  gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
  if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE ||
      gl::GetError() != GL_NO_ERROR) {
    log::warning("render: no picture to draw the scene into; edges are drawn without smoothing");
    sceneFboFailed = true;
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    return false;
  }
  sceneW = drawW;
  sceneH = drawH;
  return true;
}

// Draws the scene's picture into `target` through the smoothing program, with blending off so that
// it replaces what was there. It leaves `target` bound, and drawUi() relies on that.
void Renderer::Impl::smoothInto(GLuint target) {
  gl::BindFramebuffer(GL_FRAMEBUFFER, target);
  gl::Viewport(0, 0, drawW, drawH);
  gl::Disable(GL_DEPTH_TEST);
  gl::Disable(GL_CULL_FACE);
  gl::Disable(GL_BLEND);
  gl::UseProgram(smoothProgram);
  gl::Uniform1i(uSmoothPicture, 0);
  // The size of one pixel in texture coordinates: 1/1280 across for a width of 1280.
  gl::Uniform2f(uSmoothTexel, 1.f / static_cast<float>(drawW), 1.f / static_cast<float>(drawH));
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D, sceneColor);
  // The three corners need no vertex data, but a core profile still wants a vertex array bound.
  gl::BindVertexArray(skyVao);
  gl::DrawArrays(GL_TRIANGLES, 0, 3);
  ++counts.drawCalls;
}

// Keeps the offscreen picture at the drawable size. Renderbuffers do, since it is only drawn to,
// copied and read back, never sampled.
void Renderer::Impl::ensureFbo() {
  if (fbo && fboW == drawW && fboH == drawH) return;
  if (!fbo) {
    gl::GenFramebuffers(1, &fbo);
    gl::GenRenderbuffers(1, &fboColor);
    gl::GenRenderbuffers(1, &fboDepth);
  }
  gl::BindRenderbuffer(GL_RENDERBUFFER, fboColor);
  gl::RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, drawW, drawH);
  gl::BindRenderbuffer(GL_RENDERBUFFER, fboDepth);
  gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, drawW, drawH);
  gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
  gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, fboColor);
  gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, fboDepth);
  if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    log::warning("render: no offscreen picture; screenshots are not available");
    // render() looks at this flag again after the call and then draws straight to the window.
    keepFrames = false;
  }
  fboW = drawW;
  fboH = drawH;
  // New storage has undefined contents, so readLastFrame() refuses until a frame has been drawn
  // into it.
  haveFrame = false;
}

Renderer::Renderer(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {
  engine.addFrameStep(FramePhase::Render, step_order::kRenderer, *this,
                      [](EngineSystem& s, float) { static_cast<Renderer&>(s).render(); });
}

Renderer::~Renderer() {
  // Unhooked first, so that the engine cannot call render() on a renderer whose OpenGL objects are
  // gone.
  impl_->engine.removeFrameSteps(*this);
  impl_->destroy();
}

bool Renderer::init(void* (*getProcAddress)(const char*), std::string& error) {
  return impl_->init(getProcAddress, error);
}

void Renderer::setDrawableSize(int w, int h) {
  // A size of zero, as a minimised window may report, keeps the last good one. Storage sizes and
  // the division in smoothInto() need both above 0.
  if (w > 0 && h > 0) {
    impl_->drawW = w;
    impl_->drawH = h;
  }
}

void Renderer::setKeepFrames(bool keep) {
  impl_->keepFrames = keep;
}
void Renderer::setSuspended(bool s) {
  impl_->suspended = s;
}

void Renderer::render() {
  Impl& r = *impl_;
  if (!r.ready || r.suspended) return;
  const double start = threadCpuMs();
  r.counts = {};
  if (r.keepFrames) r.ensureFbo();
  // Read only after ensureFbo(), which may have switched keepFrames off. 0 is the window itself.
  const GLuint target = r.keepFrames ? r.fbo : 0;
  const bool smooth = r.ensureSceneFbo();
  // Kept in a member because drawShadowMap() binds its own framebuffer in mid-scene and has to
  // find its way back.
  r.sceneTarget = smooth ? r.sceneFbo : target;
  gl::BindFramebuffer(GL_FRAMEBUFFER, r.sceneTarget);
  gl::Viewport(0, 0, r.drawW, r.drawH);
  r.drawScene();
  if (smooth) r.smoothInto(target);
  // Goes into the framebuffer left bound: `target` after smoothing, or the scene's own, which is
  // `target` too when there was none.
  r.drawUi();
  if (target) {
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, target);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl::BlitFramebuffer(0, 0, r.drawW, r.drawH, 0, 0, r.drawW, r.drawH, GL_COLOR_BUFFER_BIT,
                        GL_NEAREST);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    r.haveFrame = true;
  }
  gl::BindVertexArray(0);
  ++r.frames;
  r.lastCpuMs = threadCpuMs() - start;
}

bool Renderer::readLastFrame(std::vector<uint8_t>& rgb, int& w, int& h) {
  Impl& r = *impl_;
  if (!r.ready || !r.fbo || !r.haveFrame) return false;
  // The picture's own size, not drawW and drawH, which may have changed since that frame was
  // drawn.
  w = r.fboW;
  h = r.fboH;
  rgb.assign(static_cast<size_t>(w) * h * 3, 0);
  gl::BindFramebuffer(GL_READ_FRAMEBUFFER, r.fbo);
  gl::ReadBuffer(GL_COLOR_ATTACHMENT0);
  // The vector holds tightly packed rows. At 1366 pixels a row is 4098 bytes; an alignment of 4
  // would pad it to 4100 and write past the end.
  gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::ReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  return gl::GetError() == GL_NO_ERROR;
}

long long Renderer::framesDrawn() const {
  return impl_->frames;
}
double Renderer::lastDrawCpuMs() const {
  return impl_->lastCpuMs;
}
const Renderer::FrameCounts& Renderer::lastCounts() const {
  return impl_->counts;
}

// Drops an earlier press of the same id first, so an id holds at most one entry. A null target
// therefore only releases, and presses beyond kMaxPresses are ignored.
void Renderer::pointerPressed(int id, GameObject* target) {
  Impl& r = *impl_;
  pointerReleased(id);
  if (!target || r.pressCount >= Impl::kMaxPresses) return;
  r.presses[r.pressCount++] = {id, Ref<GameObject>(target)};
}

void Renderer::pointerReleased(int id) {
  Impl& r = *impl_;
  for (int i = 0; i < r.pressCount; ++i) {
    if (r.presses[i].id == id) {
      // The last entry fills the gap, so the order is not kept: releasing slot 0 of three moves
      // slot 2 there. The vacated slot is then cleared so that it holds no reference to its
      // object.
      r.presses[i] = r.presses[--r.pressCount];
      r.presses[r.pressCount] = {};
      return;
    }
  }
}

void Renderer::pointersCleared() {
  Impl& r = *impl_;
  // Each slot is emptied, not just the count, so that no reference to an object stays behind.
  for (int i = 0; i < r.pressCount; ++i) r.presses[i] = {};
  r.pressCount = 0;
}

bool Renderer::isPressed(const GameObject& g) const {
  return impl_->pressed(g);
}

}  // namespace engine
