[playlist]
NumberOfEntries=2
File1=http://a.example/stream
Title1=Radio A
Length1=-1
File2=http://b.example/b.mp3
Title2=B, with comma
Version=2
