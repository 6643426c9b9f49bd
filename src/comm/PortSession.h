#pragma once

#include "platform/SerialPort.h"

namespace vq {

// Closes the port on every way out of an operation, an exception included, so that no failure
// leaves the line held.
class PortSession {
public:
    explicit PortSession(SerialPort& port) : port_(port) {}
    ~PortSession() {
        if (port_.IsOpen()) port_.Close();
    }
    PortSession(const PortSession&) = delete;
    PortSession& operator=(const PortSession&) = delete;

private:
    SerialPort& port_;
};

}  // namespace vq
