// In-process stand-ins for the scanner library and the creation page, recording every
// call in order so that tests can read a run as a sequence of effects.
#pragma once
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "creation/CreationRun.h"
#include "framework/Text.h"

class FakeScanner : public IScannerLib {
public:
    ScannerLoad load;
    int openCode = 0, paramSetCode = 0, scanIdCode = 0, scanScaleCode = 0, scanCode = 0, scanStsCode = 0,
        getIdCode = 0, getCode = 0;
    // Bytes PVLX_GetID writes (as many as given, at most kChartIdBufferSize; add "\0" to terminate).
    std::string idBytes = std::string("123456781\0", 10);
    // Bytes PVLX_Get copies (up to the record's DataSize).
    std::string table = "TABLE";
    // Statuses PVLX_ScanSts reports, one per call; the last one holds.
    std::deque<ScanStatus> statuses;
    std::vector<std::string> calls;
    int32_t lastGetSize = 0;
    // A library host's failure of the calls of a name ("Load", "Open", "ScanSts", ...): such a
    // call returns -1 (Load: a load that is not ok) and LastHostFailure() gives the failure.
    std::map<std::string, HostFailure> hostFailures;
    // Runs at the start of every call with its name: what the page serves while a call of a
    // library in its own process waits (a close, which ends the run from outside).
    std::function<void(const std::string& name)> during;
    HostFailure lastFailure;
    HostFailure LastHostFailure() const override { return lastFailure; }
    // Whether the call `name` fails for its host.
    bool HostFails(const char* name) {
        if (during) during(name);
        auto it = hostFailures.find(name);
        lastFailure = it == hostFailures.end() ? HostFailure() : it->second;
        return it != hostFailures.end();
    }

    FakeScanner() {
        load.ok = true;
        load.fresh = true;
        load.path = "C:\\Program\\PVLX.dll";
        load.version = "2.0.1.7";
        load.image.kind = PeKind::Pe;
        load.image.machine = 0x8664;
        load.image.bits = 64;
    }

    void Then(int status, int progress = 0, int dataSize = 0, int errKind = 0) {
        ScanStatus s{};
        s.Status = status;
        s.Progress = progress;
        s.DataSize = dataSize;
        s.ErrKind = errKind;
        statuses.push_back(s);
    }

    ScannerLoad Load() override {
        if (HostFails("Load")) return ScannerLoad();
        ScannerLoad r = load;
        load.fresh = false;
        return r;
    }
    int Open(PvlxOpenParam* p) override {
        calls.push_back(fw::Format("Open(%d,%d)", p->nParam1, p->nParam2));
        if (HostFails("Open")) return -1;
        return openCode;
    }
    int ParamSet(PvlxScanParam* p) override {
        calls.push_back(fw::Format("ParamSet(%d,%d)", p->nParam1, p->nParam2));
        if (HostFails("ParamSet")) return -1;
        return paramSetCode;
    }
    int ScanID(PvlxScanIdParam* p) override {
        calls.push_back(fw::Format("ScanID(%d,%d)", p->nParam1, p->nParam2));
        if (HostFails("ScanID")) return -1;
        return scanIdCode;
    }
    int ScanScale() override {
        calls.push_back("ScanScale");
        if (HostFails("ScanScale")) return -1;
        return scanScaleCode;
    }
    int Scan(int32_t p) override {
        calls.push_back(fw::Format("Scan(%d)", p));
        if (HostFails("Scan")) return -1;
        return scanCode;
    }
    int ScanSts(ScanStatus* s) override {
        calls.push_back("ScanSts");
        if (HostFails("ScanSts")) return -1;
        if (scanStsCode) return scanStsCode;
        if (!statuses.empty()) {
            *s = statuses.front();
            if (statuses.size() > 1) statuses.pop_front();
        }
        return 0;
    }
    int GetID(char* id) override {
        calls.push_back("GetID");
        if (HostFails("GetID")) return -1;
        if (getIdCode) return getIdCode;
        const size_t room = static_cast<size_t>(kChartIdBufferSize);
        std::memcpy(id, idBytes.data(), idBytes.size() < room ? idBytes.size() : room);
        return 0;
    }
    int Get(TableData* d) override {
        calls.push_back("Get");
        lastGetSize = d->DataSize;
        if (HostFails("Get")) return -1;
        if (getCode) return getCode;
        std::memcpy(d->DataPtr, table.data(), table.size() < static_cast<size_t>(d->DataSize) ? table.size() : d->DataSize);
        return 0;
    }
    int Close() override {
        calls.push_back("Close");
        if (HostFails("Close")) return -1;
        return 0;
    }
};

class FakePage : public ICreationPage {
public:
    // Every effect in order: "msg kind/style/code", "info text|caption", "enable N",
    // "timer start", "timer stop N", "pause N", "write", "ini S K V", "created", "log <line>".
    std::vector<std::string> events;
    UINT timerId = 1;
    DWORD timerError = 0;
    int writeResult = 1;
    std::string written;  // bytes WriteTableFile received
    int serialNo = 12345678;
    int prtKey = 0;

    void ShowMessage(TextId kind, MsgStyle style, int errorCode) override {
        events.push_back(fw::Format("msg %u/%d/%d", static_cast<unsigned>(kind), static_cast<int>(style), errorCode));
    }
    void ShowInfoBox(const std::string& text, const std::string& caption) override {
        events.push_back("info " + text + "|" + caption);
    }
    void EnableOperation(BOOL enable) override { events.push_back(fw::Format("enable %d", enable)); }
    void UpdateStatusDisplay(int status, int progress) override {
        events.push_back(fw::Format("status %d %d", status, progress));
    }
    UINT StartStatusTimer(DWORD* lastError) override {
        events.push_back("timer start");
        if (!timerId) *lastError = timerError;
        return timerId;
    }
    void StopStatusTimer(UINT id) override { events.push_back(fw::Format("timer stop %u", id)); }
    // What happens during the pause (messages other programs send); its result tells
    // whether the page is still there afterwards.
    std::function<bool()> duringPause;
    bool Pause(DWORD ms) override {
        events.push_back(fw::Format("pause %lu", static_cast<unsigned long>(ms)));
        return duringPause ? duringPause() : true;
    }
    int WriteTableFile(const TableData& data) override {
        events.push_back("write");
        written.assign(static_cast<const char*>(data.DataPtr), static_cast<size_t>(data.DataSize));
        return writeResult;
    }
    void WriteIniString(const char* section, const char* key, const char* value) override {
        events.push_back(std::string("ini ") + section + " " + key + " " + value);
    }
    void SetCreated() override { events.push_back("created"); }
    int GetSerialNo() override { return serialNo; }
    int GetPrtKey() override { return prtKey; }
    void Log(const std::string& line) override { events.push_back("log " + line); }

    // Only the events that start with `prefix`.
    std::vector<std::string> Only(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& e : events)
            if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
        return out;
    }
    // The events from the first that starts with `prefix` on (empty when none).
    std::vector<std::string> From(const std::string& prefix) const {
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i].compare(0, prefix.size(), prefix) == 0)
                return std::vector<std::string>(events.begin() + static_cast<long>(i), events.end());
        return {};
    }
};
