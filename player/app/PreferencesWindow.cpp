/*
 * Shows a few facts about the running player as text that can be selected but not edited, read
 * once while the window is built.
 */
#include "player/app/PreferencesWindow.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "player/app/PlayerApp.h"

namespace player {

PreferencesWindow::PreferencesWindow(PlayerApp& app, std::function<void()> closed) {
  setWindowTitle("Marlivo Player Preferences");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  const auto shown = [](const std::string& path) {
    auto* label = new QLabel(QDir::toNativeSeparators(QString::fromStdString(path)));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A path that happens to look like markup is shown letter for letter.
    label->setTextFormat(Qt::PlainText);
    return label;
  };
  form->addRow("Music folder:", shown(app.libraryFolder()));
  form->addRow("Visualizer plug-in:", shown(app.bundlePath()));
  form->addRow("Plug-in name:", shown(app.host().pluginName()));
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  // The Close button has the reject role, so it arrives here as rejected(); reject() then leads to
  // finished(), where the callback runs.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  connect(this, &QDialog::finished, this, [closed] {
    if (closed) closed();
  });
}

}  // namespace player
