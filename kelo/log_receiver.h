#pragma once

namespace kelo {

// A source of log messages from elsewhere that feeds the log manager (the
// remote log network lives above the base library and implements this). The
// log manager owns it and stops it before its last write.
class log_receiver {
public:
    virtual ~log_receiver() = default;
    // Returns once no message is being delivered and none will be.
    virtual void stop() = 0;
};

}  // namespace kelo
