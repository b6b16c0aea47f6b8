// The main window: every feature is a handler of one of its controls.
#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "ui/Services.h"

class QLabel;
class QCloseEvent;

namespace Ui {
class TForm1;
}

namespace quillora {

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(Services services, QWidget* parent = nullptr);
  ~TForm1() override;

  // The base name of the latest successful synthesis's audio file; empty before the first.
  const std::u16string& CurrentAudioName() const { return currentAudioName_; }

  void FormCreate(QObject* Sender);
  void FormClose(QObject* Sender);
  void Button6Click(QObject* Sender);
  void Button7Click(QObject* Sender);
  void Button10Click(QObject* Sender);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ConnectHandlers();
  // Runs a click handler; an error it does not catch itself reaches the standard error box.
  void OnClick(class QAbstractButton* button, void (TForm1::*handler)(QObject*));
  QLabel* StatusPanel(int index) const;

  std::unique_ptr<Ui::TForm1> ui_;
  Services services_;
  QLabel* statusPanels_[3] = {};
  QString ProductId;
  QString ProductTitle;
  std::u16string currentAudioName_;
};

}  // namespace quillora
