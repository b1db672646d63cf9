// Active parsers: recognise the card's unsolicited lines (new message,
// storage full, call progress) and post a notification for each one.
#pragma once

#include "ATParser.h"
#include "ATTokenizer.h"
#include "Notify.h"

#include <atomic>

namespace modemkit {

// Base of the unsolicited-line parsers: listener and sink are set from another thread while the
// receive thread reads them, hence atomics with release stores and acquire loads.
class CActiveATParser : public CATParser {
public:
    CActiveATParser(const char *key, CATLineBuffer &buffer) : CATParser(key, buffer) {}
    void SetListener(IModuleListener *listener) { m_listener.store(listener, std::memory_order_release); }
    void SetSink(INotifySink *sink) { m_sink.store(sink, std::memory_order_release); }
    IModuleListener *Listener() const { return m_listener.load(std::memory_order_acquire); }
    // The notification object the subclass fills and Notify copies.
    virtual CNotifyCmdBase &Prototype() = 0;

protected:
    // Posts a copy of the prototype to the sink, if there is one.
    void Notify();

    std::atomic<IModuleListener *> m_listener{nullptr};
    std::atomic<INotifySink *> m_sink{nullptr};
};

// Collects the line, fills the prototype from it and posts a copy.
class CSimpleActiveParser : public CActiveATParser {
public:
    using CActiveATParser::CActiveATParser;
    // Returns false while collecting characters, and true once CR or LF has ended the line and its
    // notification has been posted.
    bool PutChar(char c) override;

protected:
    // Fills m_prototype from the line's fields; runs on the receive thread.
    virtual void Parse(const CATTokenizer &fields) = 0;
};

template <class Notification> class CActiveParserWith : public CSimpleActiveParser {
public:
    // The prototype is given this parser, so each copy finds the listener through it when
    // executed, not when posted.
    CActiveParserWith(const char *key, CATLineBuffer &buffer) : CSimpleActiveParser(key, buffer), m_prototype(this)
    {
    }
    CNotifyCmdBase &Prototype() override { return m_prototype; }

protected:
    // Reused for every line; only copies leave the receive thread.
    Notification m_prototype; // receive thread only
};

class CATParserSMSNew : public CActiveParserWith<CNotifyCmd_SMSNew> {
public:
    CATParserSMSNew(CATLineBuffer &b) : CActiveParserWith("+CMTI", b) {}

protected:
    void Parse(const CATTokenizer &f) override
    {
        // Field 1 is the storage name as sent, field 2 the message index.
        m_prototype.storage = f.Field(1);
        m_prototype.index = DecimalValue(f.Field(2));
    }
};

class CATParserSMSFull : public CActiveParserWith<CNotifyCmd_SMSFull> {
public:
    CATParserSMSFull(CATLineBuffer &b) : CActiveParserWith("+ZMGF", b) {}

protected:
    // The storage-full line carries nothing the notification keeps.
    void Parse(const CATTokenizer &) override {}
};

class CATParserCallOriginating : public CActiveParserWith<CNotifyCmd_CallOriginating> {
public:
    CATParserCallOriginating(CATLineBuffer &b) : CActiveParserWith("+ZCORG", b) {}

protected:
    // Field 1 is kept as text, unparsed.
    void Parse(const CATTokenizer &f) override { m_prototype.text = f.Field(1); }
};

class CATParserCallConnect : public CActiveParserWith<CNotifyCmd_CallConnect> {
public:
    CATParserCallConnect(CATLineBuffer &b) : CActiveParserWith("+ZCCNT", b) {}

protected:
    void Parse(const CATTokenizer &f) override { m_prototype.value = DecimalValue(f.Field(1)); }
};

class CATParserCallComming : public CActiveParserWith<CNotifyCmd_CallComming> {
public:
    CATParserCallComming(CATLineBuffer &b) : CActiveParserWith("+CLIP", b) {}

protected:
    // Field 1 is taken as the caller's number.
    void Parse(const CATTokenizer &f) override { m_prototype.number = f.Field(1); }
};

// Answers to both "RING" and "+RING".
class CATParserCallRing : public CActiveParserWith<CNotifyCmd_CallRing> {
public:
    CATParserCallRing(CATLineBuffer &b) : CActiveParserWith("RING", b) {}
    // Gives both keys, clearing the list first so it holds just these two.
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
    CATParserCallEnd(CATLineBuffer &b) : CActiveParserWith("+ZCEND", b) {}

protected:
    // Field 1 in decimal, as for a connect.
    void Parse(const CATTokenizer &f) override { m_prototype.value = DecimalValue(f.Field(1)); }
};

class CATParserFlash : public CActiveParserWith<CNotifyCmd_Flash> {
public:
    CATParserFlash(CATLineBuffer &b) : CActiveParserWith("+ZFLSH", b) {}

protected:
    void Parse(const CATTokenizer &) override {}
};

class CATParserCallWaiting : public CActiveParserWith<CNotifyCmd_CallWaiting> {
public:
    CATParserCallWaiting(CATLineBuffer &b) : CActiveParserWith("+CCWA", b) {}

protected:
    void Parse(const CATTokenizer &f) override { m_prototype.number = f.Field(1); }
};

} // namespace modemkit
