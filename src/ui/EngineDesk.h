#pragma once

#include "control/EngineList.h"
#include "control/EngineSettings.h"

#include <QObject>
#include <QString>

#include <filesystem>

class IPrompt;
class TccBoard;
class TGameController;
class TSearchLinePanel;

// The engines as the user works them: the best lines in the panel and, as
// arrows, on the board; the number of lines asked for and the moves left out
// of the analysis; the engine list, the running engine's options and its
// restart. What is searched and which engine runs is the session's; the desk
// shows what it reports and hands the user's choices on.
class TEngineDesk : public QObject {
public:
    // All four outlive the desk; folder: where the engine list is kept.
    TEngineDesk(TGameController& controller, TSearchLinePanel& panel, TccBoard& board, IPrompt& prompt,
        std::filesystem::path folder, QObject* parent = nullptr);

    // Reads the engine list kept in the folder (behind the settings file's
    // engine) and hands it to the session: call before the engine starts.
    void LoadEngines(const TEngineSettings& settings);
    const TEngineList& Engines() const { return m_Engines; }

    // "显示引擎箭头".
    void ShowArrows(bool on);
    bool ArrowsShown() const { return m_ArrowsOn; }
    // The number of best lines analysis asks for.
    void SetLineCount(int count);
    int LineCount() const;

    // "引擎管理": the list edited, kept and handed to the session.
    void ManageEngines();
    // "引擎参数": the running engine's options, kept with its entry and sent to it.
    void EditOptions();
    // "重启引擎".
    void Restart();

    // The lines and the arrows as the session has them now.
    void ShowLines();
    void ShowBoardArrows();

private:
    bool SaveEngines();

    TGameController& m_Controller;
    TSearchLinePanel& m_Panel;
    TccBoard& m_Board;
    IPrompt& m_Prompt;
    std::filesystem::path m_Folder;
    TEngineList m_Engines;
    bool m_ArrowsOn = true;
};
