#pragma once
// Writing a menu label that the scene may leave out: a missing label is skipped.

#include <string>

#include "engine/Ref.h"
#include "engine/ui/Text.h"

namespace vx {

inline void SetText(const Ref<Text>& label, std::string text) {
    if (Text* t = label.Get()) t->SetText(std::move(text));
}

}  // namespace vx
