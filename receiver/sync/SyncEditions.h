#pragma once

#include "receiver/parameters/ReceiverParameters.h"
#include "receiver/sync/ParamSyncBlock.h"

#include <array>
#include <cstddef>
#include <cstdint>

// What tells the two editions' parameter sync apart: the shared object's name,
// the block layout and the parameters that travel, in block order. Different
// names keep a VORN Receiver and a base Receiver from ever exchanging values.
//
// In both editions the last synced value is the lookahead, and a publish needs
// every synced parameter before it.

namespace tarnwick
{

struct VornSyncEdition
{
    static constexpr const char* blockName = "owlnest17_ParamSyncII_v2";
    static constexpr std::array<const char*, 9> syncedIds = {
        receiverIds::attack,     receiverIds::release,    receiverIds::amount,
        receiverIds::threshold,  receiverIds::eqCarve,    receiverIds::carveFreq,
        receiverIds::carveDepth, receiverIds::carveWidth, receiverIds::lookahead};
    static constexpr std::size_t numRequiredForPublish = 8;
    using Block = ParamSyncBlock<syncedIds.size()>;
};

struct BaseSyncEdition
{
    static constexpr const char* blockName = "owlnest17_ParamSync_v4";
    static constexpr std::array<const char*, 5> syncedIds = {
        receiverIds::attack, receiverIds::release, receiverIds::amount, receiverIds::threshold,
        receiverIds::lookahead};
    static constexpr std::size_t numRequiredForPublish = 4;
    using Block = ParamSyncBlock<syncedIds.size()>;
};

static_assert(offsetof(VornSyncEdition::Block, changeCounter) == 0);
static_assert(offsetof(VornSyncEdition::Block, writerToken) == 4);
static_assert(offsetof(VornSyncEdition::Block, publishMs) == 8);
static_assert(offsetof(VornSyncEdition::Block, publisherActiveMs) == 16);
static_assert(offsetof(VornSyncEdition::Block, values) == 24);
static_assert(offsetof(VornSyncEdition::Block, reserved) == 60);
static_assert(sizeof(VornSyncEdition::Block) == 64);

static_assert(offsetof(BaseSyncEdition::Block, values) == 24);
static_assert(offsetof(BaseSyncEdition::Block, reserved) == 44);
static_assert(sizeof(BaseSyncEdition::Block) == 48);

} // namespace tarnwick
