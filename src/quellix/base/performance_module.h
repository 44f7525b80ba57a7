#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/object/object.h"
#include "foundation/system/clock.h"

namespace quellix {

template <class T>
class SharedInstance;

/// Client quality levels ("SC" levels) that slow devices fall to; the world map drops optional effects below `SC_LOW`.
enum ScLevel : int32_t { SC_HIGH = 0, SC_LOW = 1, SC_VERY_LOW = 2 };

/// The frame rate turned into a quality level, named stopwatches for the scripts, and the particle counts of a frame.
///
/// Most recording operations are entry points that every subsystem may call and that do nothing. GL thread only.
class myPerformanceModule : public CCObject {
public:
    static myPerformanceModule* sharePerformance();

    /// Once per main-loop pass, drawn or not: samples the frame rate each second and sets the level at most every
    /// ten seconds from the last ten samples.
    void ManualUpdate();
    int32_t GetClientSCLevel() const { return m_nLevel; }
    /// No level change for the next 15 s, after the application came back to the foreground.
    void IgnoreSCLevelFTS();
    /// Starts over as the process's first use does: the level high, the history at 60, nothing held or counted,
    /// the clock counted from now. The game has one run a process; a test program has many.
    void Restart();
    void ResetSCLevel();
    void StopSCLevel() { m_bHold = true; }
    /// Lets the level move again, from an assumed 60 frames per second.
    void ResumeSCLevel();
    void SetBackgroundHold(bool hold) { m_bBackgroundHold = hold; }

    void ClearParticleSystemCounter() { m_nParticleSystems = m_nParticleTechniques = 0; }
    void AddParticleSystemCount(int32_t count) { m_nParticleSystems += count; }
    void AddParticleTechniqueCount(int32_t count) { m_nParticleTechniques += count; }
    int32_t GetParticleSystemCount() const { return m_nParticleSystems; }
    int32_t GetParticleTechniqueCount() const { return m_nParticleTechniques; }
    uint32_t GetThirdStatCounter() const { return m_uThirdStatCounter; }

    /// Starts, or restarts, the stopwatch of that name; returns the start in microseconds.
    uint32_t StartSimpleTimer(const std::string& name);
    /// Microseconds since the start, forgetting the name; -1 for a name that is not running.
    int32_t StopSimpleTimer(const std::string& name);

    void Start() { m_bStarted = true; }
    void Stop() { m_bStarted = m_bMemStatistics = m_bFrameStatistics = false; }
    void StartFrameStatic() { m_bFrameStatistics = true; }
    void StarrMemStatic() { m_bMemStatistics = true; }
    void startResourceStatusStatic() { m_bResourceStatistics = true; }

    /// One time mark by its key. Nothing fills the table in the running game; the statistics panel shows it.
    struct TimeMark {
        std::string name;
        /// The panel gives the mark a button.
        bool shown = false;
        /// Pairs of durations, in microseconds.
        std::vector<std::pair<uint32_t, uint32_t>> samples;
    };
    const std::map<int, TimeMark>& GetTimeMarkInfo() const { return m_timeMarks; }
    std::map<int, TimeMark>& GetTimeMarkInfo() { return m_timeMarks; }
    int32_t GetResTypeHelp(const char* /*name*/) const { return 0; }

    // Entry points that record nothing. Their traces go nowhere.
    void SetLogModule(void*) {}
    void SetLuaEngine(void*) {}
    void TexturePresent(const void*, uint32_t) {}
    void TextureUnpresent(const void*) {}
    void printf(const char*, ...) {}
    void TimePrintf(const char*, ...) {}
    void MonPrintf(const char*, ...) {}
    void UpdatePerFrame() {}
    void BeginForRecord(const char*) {}
    void EndForRecord(const char*) {}
    void StartMarkTime(const char*) {}
    void EndMarkTime(const char*) {}
    void StartLuaMarkTime(const char*) {}
    void EndLuaMarkTime(const char*) {}
    void PushMarkTime(const char*, uint32_t) {}
    void BeginTimingBlock(const char*) {}
    void EndTimingBlock(const char*) {}
    void ProccessMemMark(const char*, ...) {}
    void RecordQueue(const char*, int32_t) {}
    void ResStatMarkTime(const char*) {}
    void ResRecordUpdate() {}
    void FontPresent(const char*) {}
    void FontUnPresent(const char*) {}
    void LayoutCachedAdd(const char*) {}
    void LayoutCachedDel(const char*) {}
    void ResMemCache(const char*, uint32_t) {}
    void ResMemUncache(const char*) {}
    void ObjIncrease(int32_t) {}
    void ObjIncrease(const char*) {}
    void ObjDecrease(int32_t) {}
    void ObjDecrease(const char*) {}
    void ObjIncreaseEx(const char*, int32_t) {}
    void ObjDecreaseEx(const char*, int32_t) {}
    void ObjExPrint() {}
    void SystemMemStat() {}
    void QueueStatAdd(const char*, int32_t) {}
    void CollectMemStat() {}

private:
    static constexpr int64_t kSampleMicroseconds = 1'000'000;
    static constexpr int64_t kLevelMicroseconds = 10'000'000;
    static constexpr int64_t kIgnoreMicroseconds = 15'000'000;
    static constexpr int32_t kAssumedFrameRate = 60;

    friend class SharedInstance<myPerformanceModule>;

    myPerformanceModule();
    /// Microseconds since construction, in 64 bits: a hold must end after 15 s however long the game has run.
    int64_t now() const;

    int64_t m_start;
    bool m_bStarted = false, m_bMemStatistics = false, m_bFrameStatistics = false, m_bResourceStatistics = false;
    int32_t m_nFrameCounter = 0;
    int32_t m_nFrameRate = 0;
    int64_t m_lastSampleTime = 0;
    std::array<int32_t, 10> m_history;  // newest first
    int32_t m_nLevel = SC_HIGH;
    int64_t m_lastLevelTime = 0;
    int64_t m_ignoreUntil = 0;
    bool m_bHold = false;
    bool m_bBackgroundHold = false;
    int32_t m_nParticleSystems = 0;
    int32_t m_nParticleTechniques = 0;
    uint32_t m_uThirdStatCounter = 0;
    std::map<std::string, int64_t> m_simpleTimers;
    std::map<int, TimeMark> m_timeMarks;
};

/// Keys of the statistics queue; nothing fills it.
class myStatQueue {
public:
    int32_t Get(const char*) const { return 0; }
    int32_t GetKeyCount() const { return 0; }
    bool IsChildKey(const char*, const char*) const { return false; }
    std::string ParseKeyByIndex(const char*, int32_t) const { return ""; }
    std::string GenerateKey(const char*, const char*) const { return ""; }
    std::string GenerateMatchKey(const char*) const { return ""; }
    void Set(const char*, int32_t) {}
    void Add(const char*, int32_t) {}
    void Delete(const char*) {}
    void Clear() {}
    myStatQueue* GetChildQueue(const char*) { return nullptr; }
    void DeleteChildren(const char*) {}
    void AddImpl(const char*, int32_t) {}

private:
    std::map<std::string, int32_t> m_items;
    int32_t m_nMaxItems = 36;
    int32_t m_nMaxDepth = 4;
};

/// Kinds of resource memory that the scoped counters name.
enum class ResMemType : int32_t { Texture = 0, Csprite, Font, Layout, Script, Other };

/// Wraps a piece of work for the statistics; it records nothing.
class AscendingResCounter {
public:
    AscendingResCounter(std::string name, ResMemType type) : m_name(std::move(name)), m_type(type) {}
    AscendingResCounter(std::string category, std::string name, std::string label1, std::string label2)
        : m_nMode(1),
          m_category(std::move(category)),
          m_name(std::move(name)),
          m_label1(std::move(label1)),
          m_label2(std::move(label2)) {}

private:
    int32_t m_nMode = 0;
    std::string m_category, m_name, m_label1, m_label2;
    ResMemType m_type = ResMemType::Other;
};

/// Times a piece of work for the statistics; it records nothing.
class AscendingCPUStat {
public:
    AscendingCPUStat(const char* a, const char* b, const char* c) : m_texts{a, b, c} {}

private:
    std::array<const char*, 3> m_texts;
    myTimer m_timer;
};

/// 3 minus the trailing decimal zeros of `n`, which must not be 0: 1 gives 3, 1000 gives 0.
int32_t GetPrintLevel(int32_t n);

}  // namespace quellix
