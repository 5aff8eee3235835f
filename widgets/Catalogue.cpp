#include "widgets/Catalogue.h"

#include "toolkit/ClassInfos.h"
#include "toolkit/ClassRegistry.h"

const std::vector<const TClassInfo*>& WidgetClasses() {
  static const std::vector<const TClassInfo*> classes{
      &ClassInfoOf("TScrollBar"), &ClassInfoOf("TGroupBox"),   &ClassInfoOf("TComboBox"),
      &ClassInfoOf("TListBox"),   &ClassInfoOf("TEdit"),       &ClassInfoOf("TMemo"),
      &ClassInfoOf("TStaticText"), &ClassInfoOf("TButton"),    &ClassInfoOf("TCheckBox"),
      &ClassInfoOf("TToggleBox"), &ClassInfoOf("TRadioButton"), &ClassInfoOf("TLabel"),
  };
  return classes;
}

void RegisterWidgetClasses() { RegisterClasses(WidgetClasses()); }
