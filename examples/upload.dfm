object UploadForm: TUploadForm
  Width = 580
  Height = 460
  object UploadPage: TWbPage
    Left = 0
    Top = 0
    Width = 560
    Height = 420
    PageTitle = 'Send a file'
    Scripts.Strings = (
      '<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=ISO-8859-1">')
    object Title: TWbText
      Left = 10
      Top = 10
      Width = 400
      Height = 35
      Align = taLeft
      Font.Size = 5
      Font.Bold = True
      Text.Strings = (
        'Send us a file')
    end
    object Upload: TWbInputForm
      Left = 10
      Top = 50
      Width = 540
      Height = 160
      BackGroundColor = clSilver
      Method = Post
      Action = ''
      FormName = 'upload'
      EncType = MultipartFormData
      object YourNameLabel: TWbText
        Left = 10
        Top = 10
        Width = 100
        Height = 25
        Align = taLeft
        Text.Strings = (
          'Your name')
      end
      object YourName: TWbTextInputField
        Left = 120
        Top = 10
        Width = 250
        Height = 25
        FieldName = 'name'
        Size = 26
        MaxLength = 100
      end
      object FileLabel: TWbText
        Left = 10
        Top = 45
        Width = 100
        Height = 25
        Align = taLeft
        Text.Strings = (
          'A file')
      end
      object TheFile: TWbFileInputField
        Left = 120
        Top = 45
        Width = 300
        Height = 25
        FieldName = 'file'
        Size = 30
      end
      object OtherFileLabel: TWbText
        Left = 10
        Top = 80
        Width = 100
        Height = 25
        Align = taLeft
        Text.Strings = (
          'Another')
      end
      object OtherFile: TWbFileInputField
        Left = 120
        Top = 80
        Width = 300
        Height = 25
        FieldName = 'another'
        Size = 30
      end
      object Send: TWbSubmitButton
        Left = 120
        Top = 120
        Width = 70
        Height = 25
        value = 'Send'
      end
      object Limits: TWbText
        Left = 200
        Top = 120
        Width = 330
        Height = 25
        Align = taLeft
        Font.Size = 2
        Text.Strings = (
          'Files of up to 4 MB, 8 MB in all')
      end
    end
    object Message: TWbText
      Left = 10
      Top = 220
      Width = 540
      Height = 30
      Align = taLeft
      Font.Color = clRed
      Font.Bold = True
    end
    object Received: TWbText
      Left = 10
      Top = 260
      Width = 540
      Height = 150
      Align = taLeft
      Font.Size = 2
    end
  end
end
