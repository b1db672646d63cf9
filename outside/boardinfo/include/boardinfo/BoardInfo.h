// BoardInfo: board-specific hooks of the installer. This machine has none.
#pragma once

class IBoardHardware {
public:
    virtual void PollStep1() = 0;
    virtual void AfterFailureOrRemoval() = 0;
    virtual bool PollPending() = 0;
    virtual void PollStep2() = 0;
    virtual void AfterSuccess() = 0;

protected:
    virtual ~IBoardHardware() = default;
};

IBoardHardware *GetHardware();
