/*
 * Turns the bytes a channel delivers into batches of typed lines, follows the engine's state in a
 * few flags, and holds commands back until those flags allow them. Received feeds Read, Read cuts
 * lines for ProtocolStep, and ProtocolStep updates the flags, shows the batch to the owner and
 * then sends what was queued. m_UciOk, m_Ready and m_Thinking tie the two directions together: a
 * command that clears m_Ready leaves it to a later readyok or bestmove to set it again. A close
 * that comes in the middle of a read is held until that read finishes or throws.
 */
#include "engine/EngineDriver.h"

#include <stdexcept>
#include <utility>

TEngineDriver::TEngineDriver(TEngineChannel& channel)
    : m_Channel(channel)
{
    m_Channel.OnReceived = [this](std::string_view bytes) { Received(bytes); };
    m_Channel.OnClosed = [this](int exitCode, bool crashed) { Closed(exitCode, crashed); };
}

TEngineDriver::~TEngineDriver()
{
    // The callbacks hold this, and the channel outlives the driver, so they must go before the
    // driver does.
    m_Channel.OnReceived = nullptr;
    m_Channel.OnClosed = nullptr;
}

// Reading

void TEngineDriver::Received(std::string_view bytes)
{
    if (m_Receiving) {
        // The owner let the channel deliver more while it handled a batch:
        // these bytes follow the ones still being read.
        m_Unread.append(bytes);
        return;
    }
    m_Receiving = true;
    std::string carried;
    try {
        // Bytes left by an earlier exception are older than the new ones and go in front. carried
        // owns the joined text, because bytes is only a view and m_Unread may grow again during
        // Read.
        if (!m_Unread.empty()) {
            carried = std::move(m_Unread) + std::string(bytes);
            m_Unread.clear();
            bytes = carried;
        }
        // Handling a batch can bring a nested call that only appends to m_Unread, so reading goes
        // on until a pass leaves nothing there.
        for (;;) {
            Read(bytes);
            if (m_Unread.empty())
                break;
            carried = std::move(m_Unread);
            m_Unread.clear();
            bytes = carried;
        }
    } catch (...) {
        // A write failed while a batch was handled. The bytes after it stay
        // for the next read, unless the engine has already gone.
        m_Receiving = false;
        if (m_CloseWaiting) {
            m_Unread.clear();
            FinishClose();
        }
        throw;
    }
    m_Receiving = false;
    if (m_CloseWaiting)
        FinishClose();
    // The exchange empties m_OwnerError before the throw, so the same error is not raised again by
    // the next read.
    if (m_OwnerError)
        std::rethrow_exception(std::exchange(m_OwnerError, nullptr));
}

void TEngineDriver::Read(std::string_view bytes)
{
    // Cut takes no more than its buffer has room for, so one large delivery can become several
    // batches. An empty raw means that only an unfinished line has grown.
    while (!bytes.empty()) {
        std::vector<std::string> raw;
        bytes.remove_prefix(m_Cutter.Cut(bytes, raw));
        if (raw.empty())
            continue;
        try {
            ProtocolStep(std::move(raw));
        } catch (...) {
            // bytes already starts after the failed batch. Its rest goes to the front, since
            // anything in m_Unread by now arrived later.
            m_Unread.insert(0, bytes);
            throw;
        }
    }
}

void TEngineDriver::Closed(int exitCode, bool crashed)
{
    if (m_Ended || m_CloseWaiting)
        return;
    // The details are stored first because the report may have to wait. When no read is running,
    // an empty Received reads any leftovers and then reaches FinishClose.
    m_CloseWaiting = true;
    m_CloseCode = exitCode;
    m_CloseCrashed = crashed;
    // What the engine said last still counts: the close follows the bytes
    // that are still being read.
    if (!m_Receiving)
        Received({});
}

void TEngineDriver::FinishClose()
{
    m_CloseWaiting = false;
    if (m_Ended)
        return;
    // The flags are settled before OnEnded, so an owner that asks or gives commands from there
    // already finds the engine ended.
    m_Ended = true;
    m_Thinking = false;
    m_Ready = false;
    if (OnEnded)
        OnEnded(m_CloseCode, m_CloseCrashed);
}

void TEngineDriver::Abandon()
{
    m_Ended = true;
    m_Thinking = false;
    m_Ready = false;
    m_Unread.clear();
}

// The order matters: the log sees the batch first, then the flags follow its lines, then queued
// options go out, then the owner is called, and queued searches or a new game come last.
void TEngineDriver::ProtocolStep(std::vector<std::string>&& raw)
{
    TEngineBatch batch;
    batch.Raw = std::move(raw);
    batch.Lines.reserve(batch.Raw.size());
    for (const std::string& line : batch.Raw)
        batch.Lines.push_back(ReadEngineLine(m_Dialect.Incoming(line)));
    if (OnArrived)
        OnArrived(batch);

    for (const TEngineLine& line : batch.Lines) {
        switch (line.Kind) {
        case TEngineLineKind::UciOk:
            // Only the first uciok makes the engine ready; a repeated one must not cancel a wait
            // for readyok.
            if (!m_UciOk) {
                m_UciOk = true;
                m_Ready = true;
            }
            break;
        case TEngineLineKind::ReadyOk:
            m_Ready = true;
            break;
        case TEngineLineKind::BestMove:
            // A bestmove with no search running changes nothing, so it cannot end the wait for a
            // readyok.
            if (m_Thinking) {
                m_Thinking = false;
                m_Ready = true;
            }
            break;
        case TEngineLineKind::IdName:
            if (m_Name.empty())
                m_Name = line.Name;
            break;
        default:
            // Option lines count only until uciok, and are kept as the dialect has translated
            // them.
            if (!m_UciOk && line.Text.starts_with("option "))
                m_OptionLines.push_back(line.Text);
            break;
        }
    }
    // Options go ahead of a waiting search. SendOptions clears m_Ready, so with Hash and a search
    // both queued at uciok, the setoption and isready go out now and the search follows the
    // readyok.
    if ((!m_Options.empty() || !m_Buttons.empty()) && m_UciOk && !m_Thinking && m_Ready)
        SendOptions();
    // An error raised by the owner still lets the queued commands go out; it
    // is handed on afterwards.
    std::exception_ptr error;
    if (OnOutput) {
        try {
            OnOutput(batch);
        } catch (...) {
            error = std::current_exception();
        }
    }
    // The owner may have abandoned the engine from OnOutput, so m_Ended is checked again here.
    if (!m_Ended)
        SendPending();
    if (error) {
        if (OnOwnerError)
            OnOwnerError(error);
        else if (!m_OwnerError)
            m_OwnerError = error;
    }
}

// Writing

void TEngineDriver::SendLine(std::string_view text)
{
    // Only m_Ended holds a line back here; the ready and thinking flags are left to the callers.
    if (m_Ended)
        return;
    if (m_Dialect.PassesThrough()) {
        Transmit(text);
        return;
    }
    const std::string out = m_Dialect.Outgoing(text);
    const std::string_view lines(out);
    size_t at = 0;
    // One driver command can become two engine lines, and each is written and logged on its own.
    for (size_t end; (end = lines.find('\n', at)) != std::string_view::npos; at = end + 1)
        Transmit(lines.substr(at, end - at));
    Transmit(lines.substr(at));
}

void TEngineDriver::Transmit(std::string_view line)
{
    if (OnSendLine)
        OnSendLine(line);
    // One buffer for every command: once grown, a write allocates nothing.
    m_Out.assign(line);
    m_Out += '\n';
    const size_t size = m_Out.size();
    // The limit counts the line feed, so a command may have at most 65535 characters of its own. A
    // longer one is refused before anything is written.
    if (size > 65536)
        throw std::runtime_error("WirteFile to engine not complete.(" + m_Out.substr(0, 65536)
            + ") len=" + std::to_string(size) + ", write=0.");
    const long long written = m_Channel.Write(m_Out);
    if (written < 0)
        throw std::runtime_error("WriteFile to engine fail.ErrorCode=" + std::to_string(m_Channel.ErrorCode())
            + ",ErrorMsg=" + m_Channel.ErrorText() + ".");
    // A short write is an error too; the remainder is not sent again.
    if (written != static_cast<long long>(size))
        throw std::runtime_error("WirteFile to engine not complete.(" + m_Out + ") len=" + std::to_string(size)
            + ", write=" + std::to_string(written) + ".");
}

void TEngineDriver::SendPending()
{
    // Sending the search clears m_Ready, so a new game queued beside it stays queued until the
    // bestmove.
    if (m_UciOk && m_Ready && !m_Thinking && !m_PendingPosition.empty() && !m_PendingGo.empty()) {
        m_Thinking = true;
        m_StopSent = false;
        m_PonderHitSent = false;
        m_Ready = false;
        // Both strings leave the queue before the first write, so a failed write does not leave
        // the search to be sent twice.
        const std::string position = std::exchange(m_PendingPosition, {});
        const std::string go = std::exchange(m_PendingGo, {});
        SendLine(position);
        SendLine(go);
    }
    if (m_UciOk && m_Ready && !m_Thinking && m_PendingNewGame) {
        m_Ready = false;
        m_PendingNewGame = false;
        SendLine("ucinewgame");
        SendLine("isready");
    }
}

void TEngineDriver::SendOption(std::string_view name, std::string_view value)
{
    std::string line = "setoption name ";
    line.append(name).append(" value ").append(value);
    SendLine(line);
}

void TEngineDriver::SendOptions()
{
    m_Ready = false;
    // The queues are emptied before writing, so whatever is added meanwhile waits for the next
    // round. Options go in name order, then buttons in the order pressed, and one isready covers
    // them all.
    const auto options = std::exchange(m_Options, {});
    const auto buttons = std::exchange(m_Buttons, {});
    for (const auto& [name, value] : options)
        SendOption(name, value);
    for (const std::string& name : buttons)
        SendLine("setoption name " + name);
    SendLine("isready");
}

// Commands

void TEngineDriver::SetOption(std::string_view name, std::string_view value, bool deferred)
{
    if (!deferred && m_UciOk && !m_Thinking && m_Ready) {
        m_Ready = false;
        SendOption(name, value);
        SendLine("isready");
        return;
    }
    // A second value for the same name replaces the first, so only the last one is sent.
    m_Options[std::string(name)] = std::string(value);
}

void TEngineDriver::PressButton(std::string_view name)
{
    // Unlike options, buttons are not merged: two presses send two commands. When the engine is
    // idle, this also flushes the options that were deferred.
    m_Buttons.emplace_back(name);
    if (m_UciOk && !m_Thinking && m_Ready && !m_Ended)
        SendOptions();
}

void TEngineDriver::Go(std::string_view positionCommand, std::string_view goCommand)
{
    // The flags change before the first write, so a command given from OnSendLine already sees a
    // running search. Any older queued search is dropped.
    if (m_UciOk && m_Ready && !m_Thinking && !m_Ended) {
        m_Ready = false;
        m_Thinking = true;
        m_StopSent = false;
        m_PonderHitSent = false;
        m_PendingPosition.clear();
        m_PendingGo.clear();
        SendLine(positionCommand);
        SendLine(goCommand);
        return;
    }
    m_PendingPosition = std::string(positionCommand);
    m_PendingGo = std::string(goCommand);
}

void TEngineDriver::Stop()
{
    // One stop per search. m_Thinking stays set until the bestmove arrives, so a new search asked
    // for after this is queued.
    if (m_UciOk && m_Thinking && !m_StopSent) {
        m_StopSent = true;
        SendLine("stop");
    }
}

void TEngineDriver::PonderHit()
{
    if (m_UciOk && m_Thinking && !m_PonderHitSent) {
        m_PonderHitSent = true;
        SendLine("ponderhit");
    }
}

void TEngineDriver::NewGame()
{
    if (m_UciOk && !m_Thinking && m_Ready && !m_Ended) {
        m_Ready = false;
        SendLine("ucinewgame");
        SendLine("isready");
        return;
    }
    // A flag rather than a count: several requests while the engine is busy become one ucinewgame.
    m_PendingNewGame = true;
}

void TEngineDriver::Evaluate(std::string_view fen)
{
    // A request that comes at any other time is dropped, not queued, and m_Ready stays as it was.
    if (m_UciOk && !m_Thinking && m_Ready) {
        std::string line = "fen ";
        line.append(fen);
        SendLine(line);
        SendLine("score");
    }
}
