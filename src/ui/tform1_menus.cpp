// The exit and home-page items of the main menu.
#include <QUrl>

#include "ui/tform1.h"

namespace kototsuna {

void TForm1::N1Click() {
  // The same way as the close box: the close query may still refuse.
  close();
}

void TForm1::HomePage1Click() { dialogs().OpenAddress(QUrl(QString::fromUtf8(kHomePageAddress))); }

}  // namespace kototsuna
