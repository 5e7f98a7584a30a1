#pragma once

#include "engine/EngineChannel.h"
#include "engine/EngineDialect.h"
#include "engine/EngineLine.h"
#include "engine/EngineLineCutter.h"

#include <exception>
#include <functional>
#include <map>
#include <string>
#include <string_view>

// The protocol driver: reads the engine's output from a channel as typed
// lines and sends each command only when the engine can take it. A search
// asked for while the engine is busy waits (only the last one), and so do a
// new game and options; they go out when the engine says it is ready.
//
// Commands raise std::runtime_error when a write to the engine fails; after
// the engine has ended, commands do nothing and OnEnded has been called once.
// Nothing here waits or sleeps: the driver only reacts to its channel.
class TEngineDriver {
public:
    // channel must outlive the driver; the driver takes its two callbacks.
    explicit TEngineDriver(TEngineChannel& channel);
    ~TEngineDriver();
    TEngineDriver(const TEngineDriver&) = delete;
    TEngineDriver& operator=(const TEngineDriver&) = delete;

    void SetDialect(TEngineDialect::TKind kind) { m_Dialect = TEngineDialect(kind); }
    const TEngineDialect& Dialect() const { return m_Dialect; }

    // Commands, in the vantor dialect
    void SendLine(std::string_view text);
    void SetOption(std::string_view name, std::string_view value, bool deferred);
    // A button option ("setoption name N", no value): sent as options are, when the engine is idle and ready.
    void PressButton(std::string_view name);
    void Go(std::string_view positionCommand, std::string_view goCommand);
    void Stop();
    void PonderHit();
    void NewGame();
    void Evaluate(std::string_view fen);
    // Gives the engine up without a report (a start that failed): from now on
    // commands do nothing and OnEnded is not called.
    void Abandon();

    bool FUciOk() const { return m_UciOk; }
    bool FThinking() const { return m_Thinking; }
    bool FReady() const { return m_Ready; }
    bool Ended() const { return m_Ended; }
    const std::string& EngineName() const { return m_Name; }
    // The option lines of the handshake ("option name Hash type spin ..."), as
    // the driver reads them, in the order the engine sent them.
    const std::vector<std::string>& OptionLines() const { return m_OptionLines; }

    // Each batch as it arrives, before the driver acts on it (the traffic log).
    std::function<void(const TEngineBatch&)> OnArrived;
    // Each batch for the owner, after the flags have followed it. The owner
    // may give commands from here.
    std::function<void(const TEngineBatch&)> OnOutput;
    // An exception of OnOutput, handed over after the queued commands have
    // gone out. Without this handler the first one is raised again from the
    // channel's call once all its bytes are read.
    std::function<void(std::exception_ptr)> OnOwnerError;
    // Each command as the engine takes it, before it is written.
    std::function<void(std::string_view)> OnSendLine;
    // The engine ended on its own: exit code, and whether it crashed.
    std::function<void(int exitCode, bool crashed)> OnEnded;

private:
    void Received(std::string_view bytes);
    void Closed(int exitCode, bool crashed);
    void Read(std::string_view bytes);
    void ProtocolStep(std::vector<std::string>&& raw);
    void FinishClose();
    void SendPending();
    void SendOptions();
    void SendOption(std::string_view name, std::string_view value);
    void Transmit(std::string_view line);

    TEngineChannel& m_Channel;
    TEngineDialect m_Dialect;
    TEngineLineCutter m_Cutter;
    std::string m_Out; // the command being written, with its line feed
    // Bytes not read yet: those that came while a batch was being handled,
    // or that an exception left behind. They are read before any newer ones.
    std::string m_Unread;
    bool m_Receiving = false;
    bool m_CloseWaiting = false;
    int m_CloseCode = 0;
    bool m_CloseCrashed = false;
    std::exception_ptr m_OwnerError;
    bool m_Ended = false;

    std::map<std::string, std::string> m_Options; // TUciOptions, names in byte order
    std::vector<std::string> m_Buttons; // buttons pressed and not sent yet
    bool m_UciOk = false;
    bool m_Thinking = false;
    bool m_Ready = false;
    std::string m_PendingPosition;
    std::string m_PendingGo;
    bool m_PendingNewGame = false;
    bool m_StopSent = false;
    bool m_PonderHitSent = false;
    std::string m_Name;
    std::vector<std::string> m_OptionLines;
};
