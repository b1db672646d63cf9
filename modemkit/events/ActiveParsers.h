// Active parsers: recognise the card's unsolicited lines (new message,
// storage full, call progress) and post a notification for each one.
#pragma once

#include "ATParser.h"
#include "ATTokenizer.h"
#include "Notify.h"

#include <atomic>

namespace modemkit {

class CActiveATParser : public CATParser {
public:
    CActiveATParser(const char *key, CATLineBuffer &buffer, CNotifyThread &thread)
        : CATParser(key, buffer), m_thread(&thread)
    {
    }
    void SetListener(IModuleListener *listener) { m_listener.store(listener, std::memory_order_release); }
    IModuleListener *Listener() const { return m_listener.load(std::memory_order_acquire); }
    virtual CNotifyCmdBase &Prototype() = 0;

protected:
    std::atomic<IModuleListener *> m_listener{nullptr};
    CNotifyThread *m_thread;
};

// Collects the line, fills the prototype from it and posts a copy.
class CSimpleActiveParser : public CActiveATParser {
public:
    using CActiveATParser::CActiveATParser;
    bool PutChar(char c) override;

protected:
    virtual void Parse(const CATTokenizer &fields) = 0;
};

template <class Notification> class CActiveParserWith : public CSimpleActiveParser {
public:
    CActiveParserWith(const char *key, CATLineBuffer &buffer, CNotifyThread &thread)
        : CSimpleActiveParser(key, buffer, thread), m_prototype(this)
    {
    }
    CNotifyCmdBase &Prototype() override { return m_prototype; }

protected:
    Notification m_prototype; // receive thread only
};

class CATParserSMSNew : public CActiveParserWith<CNotifyCmd_SMSNew> {
public:
    CATParserSMSNew(CATLineBuffer &b, CNotifyThread &t) : CActiveParserWith("+CMTI", b, t) {}

protected:
    void Parse(const CATTokenizer &f) override
    {
        m_prototype.storage = f.Field(1);
        m_prototype.index = DecimalValue(f.Field(2));
    }
};

class CATParserSMSFull : public CActiveParserWith<CNotifyCmd_SMSFull> {
public:
    CATParserSMSFull(CATLineBuffer &b, CNotifyThread &t) : CActiveParserWith("+ZMGF", b, t) {}

protected:
    void Parse(const CATTokenizer &) override {}
};

class CATParserCallOriginating : public CActiveParserWith<CNotifyCmd_CallOriginating> {
public:
    CATParserCallOriginating(CATLineBuffer &b, CNotifyThread &t) : CActiveParserWith("+ZCORG", b, t) {}

protected:
    void Parse(const CATTokenizer &f) override { m_prototype.text = f.Field(1); }
};

class CATParserCallConnect : public CActiveParserWith<CNotifyCmd_CallConnect> {
public:
    CATParserCallConnect(CATLineBuffer &b, CNotifyThread &t) : CActiveParserWith("+ZCCNT", b, t) {}

protected:
    void Parse(const CATTokenizer &f) override { m_prototype.value = DecimalValue(f.Field(1)); }
};

class CATParserCallComming : public CActiveParserWith<CNotifyCmd_CallComming> {
public:
    CATParserCallComming(CATLineBuffer &b, CNotifyThread &t) : CActiveParserWith("+CLIP", b, t) {}

protected:
    void Parse(const CATTokenizer &f) override { m_prototype.number = f.Field(1); }
};

// Answers to both "RING" and "+RING".
class CATParserCallRing : public CActiveParserWith<CNotifyCmd_CallRing> {
public:
    CATParserCallRing(CATLineBuffer &b, CNotifyThread &t) : CActiveParserWith("RING", b, t) {}
    void GetKeys(std::vector<std::string> &keys) const override
    {
        keys.clear();
        keys.push_back(m_key);
        keys.push_back(m_secondKey);
    }

protected:
    void Parse(const CATTokenizer &) override {}

private:
    std::string m_secondKey = "+RING";
};

class CATParserCallEnd : public CActiveParserWith<CNotifyCmd_CallEnd> {
public:
    CATParserCallEnd(CATLineBuffer &b, CNotifyThread &t) : CActiveParserWith("+ZCEND", b, t) {}

protected:
    void Parse(const CATTokenizer &f) override { m_prototype.value = DecimalValue(f.Field(1)); }
};

class CATParserFlash : public CActiveParserWith<CNotifyCmd_Flash> {
public:
    CATParserFlash(CATLineBuffer &b, CNotifyThread &t) : CActiveParserWith("+ZFLSH", b, t) {}

protected:
    void Parse(const CATTokenizer &) override {}
};

class CATParserCallWaiting : public CActiveParserWith<CNotifyCmd_CallWaiting> {
public:
    CATParserCallWaiting(CATLineBuffer &b, CNotifyThread &t) : CActiveParserWith("+CCWA", b, t) {}

protected:
    void Parse(const CATTokenizer &f) override { m_prototype.number = f.Field(1); }
};

} // namespace modemkit
