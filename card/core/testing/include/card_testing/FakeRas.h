// Test double of the dial-up layer: records the calls, answers with results
// a test sets, keeps the dial callback so that a test can deliver events,
// and reports a status and statistics per handle. Put it in with
// CRasDispatcher::Instance().UseRas(&fake) (ScopedRas does and undoes it).
#pragma once

#include "card/RasConnection.h"
#include "platform/Ras.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace card_testing {

// Every method takes the one mutex; the public fields are the results a test sets and the records
// it reads, and a test touching them while the code under test runs should hold lock too.
class FakeRas : public platform::IRas {
public:
    uint32_t ValidateEntryName(const std::string &name) override
    {
        // Record is called before any guard is taken because it locks the same non-recursive mutex
        // itself; calling it under a guard would deadlock.
        Record("ValidateEntryName " + name);
        return validateResult;
    }
    uint32_t DeleteEntry(const std::string &name) override
    {
        Record("DeleteEntry " + name);
        return 0;
    }
    uint32_t SetEntryProperties(const std::string &name, const platform::RasEntry &e) override
    {
        Record("SetEntryProperties " + name);
        std::lock_guard<std::mutex> guard(lock);
        // Keeps only the last entry written, for a test to inspect.
        entry = e;
        return propertiesResult;
    }
    uint32_t SetEntryDialParams(const platform::RasDialParams &p, bool removePassword) override
    {
        // The call record ends in " remove" or " keep" so a test can check the password flag from
        // Calls().
        Record(std::string("SetEntryDialParams ") + p.entryName + (removePassword ? " remove" : " keep"));
        std::lock_guard<std::mutex> guard(lock);
        dialParams = p;
        return dialParamsResult;
    }
    uint32_t Dial(const platform::RasDialParams &p, platform::RasDialCallback cb, platform::RasHandle &h) override
    {
        Record("Dial " + p.phoneNumber + " " + p.userName);
        std::lock_guard<std::mutex> guard(lock);
        h = 0;
        // A nonzero dialResult is returned with handle 0 and no callback kept; success hands out
        // 7, 8, 9 and so on, keeps the callback for Deliver and registers the handle with a
        // default status.
        if (dialResult != 0) return dialResult;
        h = nextHandle++;
        callback = std::move(cb);
        statuses[h] = platform::RasConnStatus();
        return 0;
    }
    uint32_t HangUp(platform::RasHandle h) override
    {
        Record("HangUp " + std::to_string(h));
        std::lock_guard<std::mutex> guard(lock);
        if (!statuses.count(h)) return platform::kRasErrorInvalidHandle;
        // The handle goes away after as many more status queries as asked.
        if (hangUpPolls[h] == 0) hangUpPolls[h] = statusQueriesBeforeGone + 1;
        return 0;
    }
    uint32_t GetConnectStatus(platform::RasHandle h, platform::RasConnStatus &status) override
    {
        std::lock_guard<std::mutex> guard(lock);
        // Counts every query, including those for unknown handles.
        ++statusQueries;
        auto it = statuses.find(h);
        if (it == statuses.end()) return platform::kRasErrorInvalidHandle;
        if (hangUpPolls[h] > 0 && --hangUpPolls[h] == 0) {
            statuses.erase(it);
            return platform::kRasErrorInvalidHandle;
        }
        status = it->second;
        return 0;
    }
    uint32_t GetConnectionStatistics(platform::RasHandle h, platform::RasStatistics &s) override
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!statuses.count(h)) return platform::kRasErrorInvalidHandle;
        // All known handles share the one statistics value.
        s = statistics;
        return 0;
    }

    // Delivers an event of the last dial through its callback.
    void Deliver(platform::RasHandle h, uint32_t state, uint32_t error = 0)
    {
        platform::RasDialCallback cb;
        {
            std::lock_guard<std::mutex> guard(lock);
            // The callback is copied under the lock and run after its release, so it may call back
            // into the fake without deadlocking; an unknown handle still reaches the callback,
            // only its status is not stored.
            cb = callback;
            if (statuses.count(h)) statuses[h] = platform::RasConnStatus{state, error, "modem", ""};
        }
        if (cb) cb(h, platform::kRasDialEventMessage, state, error, 0);
    }
    void SetStatus(platform::RasHandle h, uint32_t state, uint32_t error)
    {
        std::lock_guard<std::mutex> guard(lock);
        // Inserts unconditionally, so a handle can become known without a Dial.
        statuses[h] = platform::RasConnStatus{state, error, "modem", ""};
    }
    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> guard(lock);
        return calls;
    }

    std::mutex lock;
    std::vector<std::string> calls;
    platform::RasEntry entry;
    platform::RasDialParams dialParams;
    platform::RasStatistics statistics;
    platform::RasDialCallback callback;
    std::map<platform::RasHandle, platform::RasConnStatus> statuses;
    // Status queries left before a hung-up handle disappears; 0 means not hung up.
    std::map<platform::RasHandle, int> hangUpPolls;
    uint32_t validateResult = 0;
    uint32_t propertiesResult = 0;
    uint32_t dialParamsResult = 0;
    uint32_t dialResult = 0;
    int statusQueriesBeforeGone = 0;
    int statusQueries = 0;
    platform::RasHandle nextHandle = 7;

private:
    void Record(const std::string &call)
    {
        std::lock_guard<std::mutex> guard(lock);
        calls.push_back(call);
    }
};

// Puts a dial-up layer into the dispatcher for a scope.
class ScopedRas {
public:
    explicit ScopedRas(platform::IRas &ras) { carddash::CRasDispatcher::Instance().UseRas(&ras); }
    // Puts nullptr back, not whatever layer was in use before.
    ~ScopedRas() { carddash::CRasDispatcher::Instance().UseRas(nullptr); }
    ScopedRas(const ScopedRas &) = delete;
    ScopedRas &operator=(const ScopedRas &) = delete;
};

} // namespace card_testing
