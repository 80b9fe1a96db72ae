#pragma once
// Values of the game that a server can change without a new release: keyed booleans, integers,
// floats and texts, read with a default at the moment of use (callers never cache them).
//
// A read of a key that is missing, or that holds a value of another kind, gives the default:
//   GetBool   - JSON true or false only (not 0/1, not "true");
//   GetInt    - JSON integers only, within the 32-bit range; 3.0 is a float and gives the default;
//   GetFloat  - any JSON number (integers too), when it fits a float;
//   GetString - JSON strings only (a number is not turned into text).
//
// Fetch() asks the server in the background; the answer is taken in on the main thread in Pump()
// (once per frame), and every fetch and every applied document ends with one completion
// notification to the subscribers, after the new values are readable:
//   wasUpdatedFromServer - the server answered and the values now reflect its answer (a new
//                          document, or "not modified");
//   settingsChanged      - the readable values differ from what they were before;
//   httpStatus           - 200 for a new document, 304 for "not modified", the status of an
//                          error answer, or 0 when no usable answer arrived.
// Notifications are not replayed to later subscribers.
//
// Main thread only.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx {

class RemoteConfig {
public:
    using CompletionHandler =
        std::function<void(bool wasUpdatedFromServer, bool settingsChanged, int httpStatus)>;
    /// Identifies a subscription; never 0.
    using SubscriptionToken = uint64_t;

    virtual ~RemoteConfig() = default;

    virtual bool HasKey(std::string_view key) const = 0;
    virtual bool GetBool(std::string_view key, bool defaultValue) const = 0;
    virtual int32_t GetInt(std::string_view key, int32_t defaultValue) const = 0;
    virtual float GetFloat(std::string_view key, float defaultValue) const = 0;
    virtual std::string GetString(std::string_view key, std::string_view defaultValue) const = 0;

    /// Starts fetching from the server unless a fetch is under way or there is no server.
    virtual void Fetch() = 0;

    /// Takes in finished fetches and notifies the subscribers. Once per frame.
    virtual void Pump() = 0;

    /// `handler` is called on every completion until Unsubscribe(token).
    SubscriptionToken Subscribe(CompletionHandler handler) {
        SubscriptionToken token = m_nextToken++;
        m_subscribers.emplace_back(token, std::move(handler));
        return token;
    }

    /// Ends a subscription; safe inside a handler. Unknown tokens are ignored.
    void Unsubscribe(SubscriptionToken token) {
        std::erase_if(m_subscribers, [token](const auto& entry) { return entry.first == token; });
    }

protected:
    /// Calls every handler subscribed at this moment that is still subscribed when its turn comes.
    void NotifyCompleted(bool wasUpdatedFromServer, bool settingsChanged, int httpStatus) {
        std::vector<std::pair<SubscriptionToken, CompletionHandler>> current = m_subscribers;
        for (auto& [token, handler] : current) {
            bool stillSubscribed =
                std::any_of(m_subscribers.begin(), m_subscribers.end(),
                            [token = token](const auto& entry) { return entry.first == token; });
            if (stillSubscribed && handler) handler(wasUpdatedFromServer, settingsChanged, httpStatus);
        }
    }

private:
    std::vector<std::pair<SubscriptionToken, CompletionHandler>> m_subscribers;
    SubscriptionToken m_nextToken = 1;
};

}  // namespace vx
