#pragma once
// Type queries over components by small integers instead of a dynamic_cast per component and
// query: every concrete component class gets a number the first time one of its components is
// asked about, every queried type another, and whether the one is a kind of the other is worked
// out once per pair and kept.

#include <cstdint>
#include <typeinfo>
#include <vector>

namespace vx {

class ComponentTypes {
public:
    /// The number of a concrete class (from 1), given once per class.
    static uint32_t IdOf(const std::type_info& type);

    /// The number of a queried type (from 0).
    template <class T>
    static uint32_t QueryId() {
        static const uint32_t s_id = NextQueryId();
        return s_id;
    }

    /// The kept answer to "is class `classId` a T": 0 not known yet, 1 yes, 2 no. (Asked for
    /// every component a query passes, so the common case, a pair asked about before, is a
    /// look into the table here.)
    static int8_t& Answer(uint32_t classId, uint32_t queryId) {
        if (classId < s_answers.size()) {
            std::vector<int8_t>& row = s_answers[classId];
            if (queryId < row.size()) return row[queryId];
        }
        return Grow(classId, queryId);
    }

private:
    static uint32_t NextQueryId();
    /// Makes room for the pair in the table.
    static int8_t& Grow(uint32_t classId, uint32_t queryId);
    // By class, then by query.
    inline static std::vector<std::vector<int8_t>> s_answers;
};

}  // namespace vx
