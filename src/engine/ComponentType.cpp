/*
 * Supplies the numbers and the growth of the answer table declared in the header.
 */
#include "engine/ComponentType.h"

#include <typeindex>
#include <unordered_map>

namespace vx {

namespace {

std::unordered_map<std::type_index, uint32_t>& Classes() {
    static std::unordered_map<std::type_index, uint32_t> s_classes;
    return s_classes;
}

}  // namespace

uint32_t ComponentTypes::IdOf(const std::type_info& type) {
    auto& classes = Classes();
    // The size is read before the insertion, so the first class gets 1 and the next 2; a class
    // already present keeps its number.
    auto [it, added] = classes.emplace(std::type_index(type), static_cast<uint32_t>(classes.size() + 1));
    return it->second;
}

uint32_t ComponentTypes::NextQueryId() {
    static uint32_t s_next = 0;
    return s_next++;
}

int8_t& ComponentTypes::Grow(uint32_t classId, uint32_t queryId) {
    auto& answers = s_answers;
    if (classId >= answers.size()) answers.resize(classId + 1);
    std::vector<int8_t>& row = answers[classId];
    // New entries start at 0, which the caller reads as not known yet.
    if (queryId >= row.size()) row.resize(queryId + 1, 0);
    return row[queryId];
}

}  // namespace vx
