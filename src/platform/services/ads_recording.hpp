// An advertising service that records every call and loads on request: for tests and
// headless runs that must not depend on timing.
#pragma once

#include <string>
#include <vector>

#include "platform/services/ads.hpp"

namespace ragbrawl {

class RecordingAds : public InterstitialService {
public:
    struct Call {
        std::string op;  // "create", "request", "load", "is_loaded", "show"
        Handle handle = 0;
        std::string ad_unit_id;
    };
    std::vector<Call> calls;
    bool loads_complete = false;  // when true, a load makes the handle loaded at once

    Handle create(std::string_view ad_unit_id) override {
        Handle h = ++last_;
        calls.push_back({"create", h, std::string(ad_unit_id)});
        return h;
    }
    AdRequest build_request() override {
        calls.push_back({"request", 0, {}});
        return {};
    }
    void load(Handle h, const AdRequest&) override {
        calls.push_back({"load", h, {}});
        if (loads_complete) loaded_.push_back(h);
    }
    bool is_loaded(Handle h) const override {
        const_cast<RecordingAds*>(this)->calls.push_back({"is_loaded", h, {}});
        for (Handle l : loaded_)
            if (l == h) return true;
        return false;
    }
    void show(Handle h) override { calls.push_back({"show", h, {}}); }

    int count(const std::string& op) const {
        int n = 0;
        for (const Call& c : calls) n += c.op == op;
        return n;
    }
    void mark_loaded(Handle h) { loaded_.push_back(h); }

private:
    Handle last_ = 0;
    std::vector<Handle> loaded_;
};

}  // namespace ragbrawl
