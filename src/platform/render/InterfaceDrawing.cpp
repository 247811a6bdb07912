// Interface drawing: the renderer as the widgets' painter. Widgets draw themselves in the
// registry's interface order into one batch of shapes and glyphs over the scene.
#include <cstddef>

#include "platform/core/GameObject.h"
#include "platform/render/RendererImpl.h"

namespace engine {
namespace {

// Alpha is left as it was, so the colour darkens without turning more see-through.
Color scaled(Color c, float k) {
  return {c.r * k, c.g * k, c.b * k, c.a};
}

}  // namespace

// Matches by address, and only the first pressCount entries of presses are looked at.
bool Renderer::Impl::pressed(const GameObject& g) const {
  for (int i = 0; i < pressCount; ++i)
    if (presses[i].target.get() == &g) return true;
  return false;
}

// Being disabled is tested first, so it wins over a press: white becomes 0.55 grey at alpha 0.7,
// while a pressed white becomes 0.68 grey at full alpha.
Color Renderer::Impl::controlTint(const GameObject& g, Color c, bool interactable) const {
  if (!interactable) return {c.r * 0.55f, c.g * 0.55f, c.b * 0.55f, c.a * 0.7f};
  if (pressed(g)) return scaled(c, 0.68f);
  return c;
}

// Keeps only the address, so the drawable must live until drawUi has run its second pass.
void Renderer::Impl::later(const InterfaceDrawable& d) {
  onTop.push_back(&d);
}

void Renderer::Impl::quad(float x0, float y0, float x1, float y1, Color c) {
  if (c.a <= 0.001f || x1 <= x0 || y1 <= y0) return;
  // The -1 coordinates mark a plain shape to the fragment shader. The two triangles share the
  // diagonal from a to d.
  const UiVertex a{x0, y0, -1, -1, c.r, c.g, c.b, c.a}, b{x1, y0, -1, -1, c.r, c.g, c.b, c.a},
      d{x1, y1, -1, -1, c.r, c.g, c.b, c.a}, e{x0, y1, -1, -1, c.r, c.g, c.b, c.a};
  uiVerts.insert(uiVerts.end(), {a, b, d, a, d, e});
}

void Renderer::Impl::polygonFan(std::span<const Vec2> pts, Color c) {
  if (c.a <= 0.001f || pts.size() < 3) return;
  // Each triangle starts at the first point, which fills a convex outline exactly; five points
  // give three triangles.
  for (size_t i = 1; i + 1 < pts.size(); ++i) {
    for (const Vec2& p : {pts[0], pts[i], pts[i + 1]})
      uiVerts.push_back({p.x, p.y, -1, -1, c.r, c.g, c.b, c.a});
  }
}

void Renderer::Impl::text(std::string_view s, const Rect& r, float size, TextAlign align, Color c) {
  if (c.a <= 0.001f || s.empty()) return;
  glyphs.clear();
  font.layout(s, r, size, align, glyphs);
  for (const GlyphQuad& q : glyphs) {
    const UiVertex a{q.x0, q.y0, q.u0, q.v0, c.r, c.g, c.b, c.a},
        b{q.x1, q.y0, q.u1, q.v0, c.r, c.g, c.b, c.a},
        d{q.x1, q.y1, q.u1, q.v1, c.r, c.g, c.b, c.a},
        e{q.x0, q.y1, q.u0, q.v1, c.r, c.g, c.b, c.a};
    uiVerts.insert(uiVerts.end(), {a, b, d, a, d, e});
  }
}

void Renderer::Impl::drawUi() {
  uiVerts.clear();
  onTop.clear();
  registry->interfaceOrder(interfaceOrder);
  counts.widgets = static_cast<int>(interfaceOrder.size());
  for (const DrawProxy* p : interfaceOrder) p->drawable()->draw(*this);
  // Open lists lie over everything, as they take the pointer first.
  for (const InterfaceDrawable* d : onTop) d->drawOnTop(*this);
  if (uiVerts.empty()) return;
  const GLuint vbo = uiStream.upload(uiVerts.data(), uiVerts.size() * sizeof(UiVertex));
  gl::UseProgram(uiProgram);
  const Vec2 extent = registry->interfaceExtent();
  gl::Uniform2f(uCanvas, extent.x, extent.y);
  gl::Uniform1i(uAtlas, 0);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D, fontTexture);
  gl::BindVertexArray(uiVao);
  gl::BindBuffer(GL_ARRAY_BUFFER, vbo);
  // A pointer call records the buffer bound at that moment, so the stream's buffer has to be bound
  // before these.
  gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offset(0));
  gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          offset(offsetof(UiVertex, u)));
  gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          offset(offsetof(UiVertex, r)));
  // Without a depth test later triangles cover earlier ones, so the order of the batch is the
  // order of layering.
  gl::Disable(GL_DEPTH_TEST);
  gl::Disable(GL_CULL_FACE);
  gl::Enable(GL_BLEND);
  // Alpha adds with factor one so that an opaque target stays opaque: 0.5 over 1 gives 0.5 + 0.5 =
  // 1, where weighting by source alpha would give 0.75.
  gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(uiVerts.size()));
  ++counts.drawCalls;
  gl::Disable(GL_BLEND);
}

}  // namespace engine
