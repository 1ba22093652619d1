#pragma once
// Power conditions that answer what the test set, or hold their caller until released.

#include "Model/PowerConditions.h"
#include "TestSupport/FakeCall.h"

namespace brevanto::test {

class FakePowerConditions final : public PowerConditions {
public:
    FakeCall<PowerReading> readCall;
    QFuture<PowerReading> read() override { return readCall(); }
};

} // namespace brevanto::test
