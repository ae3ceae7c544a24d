object GreetingForm: TForm
  Width = 420
  Height = 160
  object GreetingPage: TWbPage
    Left = 0
    Top = 0
    Width = 400
    Height = 120
    PageTitle = 'Greeting'
    Scripts.Strings = (
      '<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=ISO-8859-1">')
    object Greeting: TWbText
      Left = 20
      Top = 20
      Width = 360
      Height = 40
      Font.Size = 5
      Font.Bold = True
      Text.Strings = (
        'Hello!')
    end
  end
end
