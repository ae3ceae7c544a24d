object WelcomeForm: TWelcomeForm
  Width = 620
  Height = 330
  object WelcomePage: TWbPage
    Left = 0
    Top = 0
    Width = 600
    Height = 310
    PageTitle = 'Witamy · Καλώς ήρθατε · Добро пожаловать'
    Charset = 'UTF-8'
    object Title: TWbText
      Left = 10
      Top = 10
      Width = 580
      Height = 30
      Align = taLeft
      Font.Size = 4
      Font.Bold = True
      Text.Strings = (
        'Witamy — Καλώς ήρθατε — Добро пожаловать')
    end
    object Note: TWbInputForm
      Left = 10
      Top = 50
      Width = 580
      Height = 250
      BackGroundColor = clSilver
      Method = Post
      Action = ''
      FormName = 'note'
      HiddenFields.Strings = (
        'form=note')
      object NameLabel: TWbText
        Left = 10
        Top = 10
        Width = 160
        Height = 25
        Align = taLeft
        Text.Strings = (
          'Imię · Όνομα · Имя')
      end
      object VisitorName: TWbTextInputField
        Left = 180
        Top = 10
        Width = 250
        Height = 25
        FieldName = 'name'
        Size = 26
        MaxLength = 100
      end
      object LanguageLabel: TWbText
        Left = 10
        Top = 45
        Width = 160
        Height = 25
        Align = taLeft
        Text.Strings = (
          'Język · Γλώσσα · Язык')
      end
      object Language: TWbDropDownlist
        Left = 180
        Top = 45
        Width = 150
        Height = 27
        FieldName = 'language'
        OptionValues.Strings = (
          'pl=Polski'
          'el=Ελληνικά'
          'ru=Русский'
          'de=Deutsch')
        Selected = 0
      end
      object MessageLabel: TWbText
        Left = 10
        Top = 80
        Width = 560
        Height = 25
        Align = taLeft
        Text.Strings = (
          'Wiadomość · Μήνυμα · Сообщение')
      end
      object Message: TWbTextArea
        Left = 10
        Top = 110
        Width = 480
        Height = 90
        FieldName = 'message'
        Columns = 55
        Rows = 4
      end
      object Send: TWbSubmitButton
        Left = 10
        Top = 210
        Width = 118
        Height = 25
        value = 'Wyślij · Στείλτε'
      end
    end
  end
end
