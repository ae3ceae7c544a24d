#include "wbforms/host/Forms.h"

#include "wbforms/formfile/Published.h"

namespace wb {

void TForm::Publish() { Published<TForm>("TForm", "TWinControl"); }

}  // namespace wb
