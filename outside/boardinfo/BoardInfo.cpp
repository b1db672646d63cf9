// The board stand-in: no board hooks; polling is never pending.
#include "boardinfo/BoardInfo.h"

namespace {

class NoBoard : public IBoardHardware {
public:
    void PollStep1() override {}
    void AfterFailureOrRemoval() override {}
    bool PollPending() override { return false; }
    void PollStep2() override {}
    void AfterSuccess() override {}
};

} // namespace

IBoardHardware *GetHardware()
{
    static NoBoard board;
    return &board;
}
