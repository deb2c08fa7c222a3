#pragma once

#include "mkdat/DatDescription.h"

namespace mkdat_test {

// Everything the defaults leave out: disabled and MCT-only analog inputs,
// ranges and units, a 16-bit period counter and a 32-bit encoder, a bitwise
// port, an AND multi-channel trigger, external pacing, every logger-only
// entry with calibration, no lead word, another terminator, and two scans
// of constant data.
inline mkdat::DatDescription Varied()
{
    mkdat::DatDescription d;
    d.deviceType = 250;
    d.leadWord = false;
    d.guid = "{G}";
    d.name = "Run 7";
    for (auto& a : d.analog)
        a.enabled = false;
    d.analog[0] = {"AI0", true, true, false, 0, 1, 0x9000, 0x8800, 1};
    d.analog[9].enabled = true;
    d.analog[9].range = 3;
    d.analog[9].units = 2;
    d.analog[12].mct = true;
    d.analog[12].range = 2;

    auto& period = d.counters[1];
    period.enabled = true;
    period.mode = 2;
    period.option = 10;
    period.ticks = 0x4002;
    period.zOption = 128;
    period.twoWords = false;
    period.format = 4;
    period.debounce = true;
    period.debounceTime = 3;
    period.debounceBeforeStable = true;
    period.aFalling = true;
    auto& encoder = d.counters[2];
    encoder.enabled = true;
    encoder.mode = 5;
    encoder.option = 21;
    encoder.zOption = 261;
    encoder.moduloMode = 0x1000;
    encoder.moduloN = 1000;
    encoder.freeRun = true;
    encoder.bFalling = true;
    encoder.zFalling = true;
    d.digital.enabled = true;
    d.digital.format = 16;

    d.externalPacing = true;
    d.extPacerDivisor = 4;
    d.risingEdgeExtClock = false;
    d.trigType = 3;
    d.mctAnd = true;
    d.preScanCount = 100;
    d.postScanCount = 50;
    d.autoRestart = false;
    d.startOnPower = true;
    d.useRelay = true;
    d.onPattern = true;
    d.onDigChange = true;
    d.onTrigger = false;
    d.onButtonPress = false;
    d.eventPatternMask = 0x00F0;
    d.eventOnMask = 0x00FF;
    d.timeStamp = 8;

    d.productId = 251;
    d.serialNo = "ABCDEFGHIJKL";
    d.triggerOffsetMs = 0x12345;
    d.cal30V.emplace();
    (*d.cal30V)[3] = {0.5f, -2.0f};
    d.cal10V = mkdat::CalPair{2.0f, 0.25f};
    d.terminator = 0xFF12;

    d.pattern = mkdat::ScanPattern::Constant;
    d.constant = 0x12345678;
    d.scans = 2;
    return d;
}

} // namespace mkdat_test
