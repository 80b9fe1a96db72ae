/*
 * Registers the colour and the touch flag as scene fields, and multiplies colour, tint and group
 * opacity into the one colour that derived widgets draw with.
 */
#include "engine/ui/Graphic.h"

#include "engine/Registry.h"

namespace vx {
namespace {

const bool s_registered = Registry::Type<Graphic>("Graphic")
                              .Field("color", &Graphic::m_color)
                              .Field("raycastTarget", &Graphic::m_raycastTarget)
                              .Done();

}  // namespace

Vec4 Graphic::FinalColor(float groupAlpha) const {
    return {m_color.r * canvasTint.r, m_color.g * canvasTint.g, m_color.b * canvasTint.b,
            m_color.a * canvasTint.a * groupAlpha};
}

}  // namespace vx
