#include "line_ends.h"

#include "line_ends_kernels.h"

#include <cstddef>

namespace {

// The formula, one slot at a time: the reference that every lane kernel matches bit for bit, and
// what a CPU without one runs. A slot that compares equal to zero has length 0, so Normalize
// would return it as it is: no line.
int lineEndsOneSlot(const vec3* slots, int count, vec3* points)
{
    int written = 0;
    for (int i = 0; i < count; ++i) {
        const vec3 slot = slots[i];
        if (slot.x == 0.0f && slot.y == 0.0f && slot.z == 0.0f)
            continue;
        const vec3 n = Normalize(slot);
        if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f)
            continue;
        vec3 outer(n.x * lineOuterScale, n.y * lineOuterScale, n.z * lineOuterScale);
        vec3 inner(static_cast<float>(static_cast<double>(outer.x) * lineInnerScale),
                   static_cast<float>(static_cast<double>(outer.y) * lineInnerScale),
                   static_cast<float>(static_cast<double>(outer.z) * lineInnerScale));
        outer.z += lineOffsetZ;
        inner.z += lineOffsetZ;
        points[written++] = outer;
        points[written++] = inner;
    }
    return written;
}

#if defined(ORBELLE_X86_LANE_KERNELS)
bool cpuHasAvx2()
{
    __builtin_cpu_init();  // this may run before the constructor that sets up the answers
    return __builtin_cpu_supports("avx2");
}

bool cpuHasAvx512f()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f");
}
#endif

}  // namespace

const std::vector<LineEndsPath>& lineEndsPaths()
{
    // Narrowest first: the reference, then the kernels in the order of their instruction sets.
    static const std::vector<LineEndsPath> paths = {
        {"one_slot", lineEndsOneSlot, 1, true},
#if defined(ORBELLE_X86_LANE_KERNELS)
        {"sse2", lineEndsSse2, 4, true},
        {"avx2", lineEndsAvx2, 8, cpuHasAvx2()},
        {"avx512", lineEndsAvx512, 16, cpuHasAvx512f()},
#endif
    };
    return paths;
}

const LineEndsPath& chosenLineEndsPath()
{
    static const LineEndsPath& chosen = []() -> const LineEndsPath& {
        const std::vector<LineEndsPath>& paths = lineEndsPaths();
        std::size_t widest = 0;
        for (std::size_t i = 0; i < paths.size(); ++i)
            if (paths[i].supported)
                widest = i;
        return paths[widest];
    }();
    return chosen;
}

int lineEnds(const vec3* slots, int count, vec3* points)
{
    return chosenLineEndsPath().function(slots, count, points);
}
