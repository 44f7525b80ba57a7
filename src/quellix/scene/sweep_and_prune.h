#pragma once

#include <cstdint>

#include "foundation/math/vector.h"

// The index's interface as the scene graph uses it, until the index itself is in the library.

namespace SweepAndPrune {

using quellix::kmAABB;

/// Axis-aligned boxes in three sorted end-point arrays, with the overlapping pairs kept up to date.
class myArraySAP {
public:
    class SAPCommonListner {
    public:
        virtual ~SAPCommonListner() = default;
        virtual uint32_t OnPairCreate(void* /*objectA*/, void* /*objectB*/) { return 0; }
        virtual void OnPairDelete(void* /*objectA*/, void* /*objectB*/, uint32_t /*userValue*/) {}
    };
    class SAPQueryListner {
    public:
        virtual ~SAPQueryListner() = default;
        virtual void OnQueryObject(void* /*object*/, float /*x*/, float /*y*/) {}
    };

    [[gnu::weak]] myArraySAP();
    [[gnu::weak]] ~myArraySAP();

    [[gnu::weak]] void SetCommonListner(SAPCommonListner* listener);
    [[gnu::weak]] uint32_t AddObject(void* object, const kmAABB& aabb, uint16_t group, uint16_t mask);
    [[gnu::weak]] int RemoveObject(uint32_t id);
    [[gnu::weak]] int UpdateObject(uint32_t id, const kmAABB& aabb);
    [[gnu::weak]] void DumpPairs();
    [[gnu::weak]] uint32_t QueryObjectsByAABB(const kmAABB& aabb, SAPQueryListner* listener, uint16_t groupMask);
};

}  // namespace SweepAndPrune
