#pragma once
// How hot the machine runs, in the four steps that the monitor shows and that background
// work waits on. The numbers are the codes the views turn into names.

namespace brevanto {

enum class ThermalState : int {
    nominal = 0,
    fair = 1,
    serious = 2,
    critical = 3,
};

} // namespace brevanto
