#pragma once

#include "resources/service/res_listener.h"
#include "resources/update/update_steps.h"

namespace quellix {

/// Hands the answer of one request of the update to its step, unless the flow that sent it has ended since.
template <void (UpdateSteps::*Answer)(unsigned long long, const ResLoadInfo&)>
class UpdateStepListner final : public IResourceLoadListner {
public:
    explicit UpdateStepListner(UpdateSteps* steps) : m_steps(steps), m_flow(steps->flow()) {}

    void ParserResource(ResLoadInfo&) override {}
    void myOperationCompleted(unsigned long long id, ResLoadInfo& info) override {
        if (m_steps->flow() == m_flow) (m_steps->*Answer)(id, info);
    }
    void Free() override { delete this; }

private:
    UpdateSteps* m_steps;
    unsigned m_flow;
};

using GetConfigHttpListner = UpdateStepListner<&UpdateSteps::OnConfigFinish>;
using VersionFileListner = UpdateStepListner<&UpdateSteps::OnAsyncLoadVersionFinsh>;
using GetFileNameHttpListner = UpdateStepListner<&UpdateSteps::OnDiffNameFinish>;
using DifferenceFileListner = UpdateStepListner<&UpdateSteps::OnDiffFinish>;

/// The answer for one of the stale version lists, by its index in `m_wvf_list`.
class LoadWFRListner final : public IResourceLoadListner {
public:
    LoadWFRListner(int index, UpdateSteps* steps) : m_index(index), m_steps(steps), m_flow(steps->flow()) {}

    void ParserResource(ResLoadInfo&) override {}
    void myOperationCompleted(unsigned long long, ResLoadInfo& info) override {
        if (m_steps->flow() == m_flow) m_steps->onResWVFLoadFinish(m_index, info);
    }
    void Free() override { delete this; }

private:
    int m_index;
    UpdateSteps* m_steps;
    unsigned m_flow;
};

}  // namespace quellix
